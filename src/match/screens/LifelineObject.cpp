// LifelineObject: stock, price and use of one lifeline.
#include "match/screens/LifelineObject.h"

#include "match/GameManager.h"
#include "match/TriviaManager.h"
#include "match/screens/GameQuestionWindow.h"
#include "match/screens/ScreenText.h"
#include "match/screens/VersusModeWindow.h"

#include "audio/SoundManager.h"
#include "net/APIMessage.h"
#include "net/DataReader.h"
#include "net/MessageTypes.h"
#include "platform/core/Log.h"
#include "social/ProfileManager.h"
#include "store/StoreWindow.h"

#include <string>

using Quarvel::API::DataReader;

namespace {

// Points booked for one accepted use, whichever the type. Used adds this one value to the screen's
// score, the point list and the game's total, and outside Battle mode to the player's entry in the
// versus strip, so these move together.
constexpr std::int32_t UsePoints = 100;

// Returns a pointer so that Amount can read the count and Used can overwrite it through the same
// mapping. Answer is stocked as skips and Refresh as retries. The pointer leads into the profile,
// so the caller must keep hold of the profile while using it.
std::int32_t* StockOf(Profile& profile, LifelineType type) {
    switch (type) {
        case LifelineType::Reduce:
            return &profile.reduces;
        case LifelineType::Survey:
            return &profile.surveys;
        case LifelineType::Answer:
            return &profile.skips;
        case LifelineType::Refresh:
            return &profile.retries;
    }
    // Reached only by a number outside the enum; both callers test for null. With no default case,
    // a compiler can warn when a new type is left out of the switch.
    return nullptr;
}

}  // namespace

// Must name the same count as StockOf: Used reads the reply's field under this name and writes it
// to the member StockOf picks. A mismatch would store one lifeline's stock under another.
const char* LifelineObject::StockField(LifelineType type) {
    switch (type) {
        case LifelineType::Reduce:
            return "reduces";
        case LifelineType::Survey:
            return "surveys";
        case LifelineType::Answer:
            return "skips";
        case LifelineType::Refresh:
            return "retries";
    }
    return "";
}

// A value outside the enum falls back to the reduce booster, while the two string mappings return
// an empty string.
StoreItemKind LifelineObject::BoosterKind(LifelineType type) {
    switch (type) {
        case LifelineType::Reduce:
            return StoreItemKind::BoosterReduce;
        case LifelineType::Survey:
            return StoreItemKind::BoosterSurvey;
        case LifelineType::Answer:
            return StoreItemKind::BoosterAnswer;
        case LifelineType::Refresh:
            return StoreItemKind::BoosterRefresh;
    }
    return StoreItemKind::BoosterReduce;
}

const char* LifelineObject::SoundName(LifelineType type) {
    switch (type) {
        case LifelineType::Reduce:
            return "lifeline_reduce";
        case LifelineType::Survey:
            return "lifeline_survey";
        case LifelineType::Answer:
            return "lifeline_skip";
        case LifelineType::Refresh:
            return "lifeline_refresh";
    }
    return "";
}

void LifelineObject::Bind() {
    if (!button) button = GetNode().GetComponent<Platform::Button>();
    auto* b = button.Get();
    // The flag lets repeated enables add the handler once, so one press sends one request. Without
    // a button it stays false, and the next enable tries again.
    if (!b || bound) return;
    bound = true;
    // The handler holds a weak reference, so a press that comes after this component is gone does
    // nothing.
    Platform::WeakRef<LifelineObject> self(this);
    b->onClick.Add([self] {
        if (auto* lifeline = self.Get()) lifeline->OnUse();
    });
}

void LifelineObject::OnEnable() {
    Bind();
    Render();
}

// Looks the profile up on each call instead of keeping a copy, so the Render that ends Used sees
// the stock just stored.
std::int32_t LifelineObject::Amount() const {
    const auto profile = ProfileManager::Instance().LocalProfile();
    if (!profile) return 0;
    const std::int32_t* stock = StockOf(*profile, type);
    return stock ? *stock : 0;
}

// A balance equal to the price is enough: at a cost of 50, 50 gems pass and 49 do not.
bool LifelineObject::CanAfford() const {
    const auto profile = ProfileManager::Instance().LocalProfile();
    if (!profile) return false;
    return (currency == LifelineCurrency::Gems ? profile->gems : profile->logic) >= cost;
}

void LifelineObject::Render() {
    if (auto* image = costImage.Get()) {
        image->SetPictureName(currency == LifelineCurrency::Gems ? gemSprite : logicSprite);
    }
    if (auto* label = costLabel.Get()) label->SetText(ScreenText::WholeNumber(cost));
    const std::int32_t amount = Amount();
    // Both tests use the same amount, so exactly one group shows: 0 gives the price, 2 gives the
    // quantity. The quantity text is left alone at 0 because its group is hidden.
    if (auto* group = buyGroup.Get()) group->SetActive(amount <= 0);
    if (auto* group = quantityGroup.Get()) group->SetActive(amount > 0);
    if (amount > 0) {
        if (auto* label = quantityLabel.Get()) label->SetText(ScreenText::WholeNumber(amount));
    }
}

void LifelineObject::OnUse() {
    // Without a local profile both checks fail, so the press ends at the store and nothing is
    // sent.
    if (Amount() <= 0 && !CanAfford()) {
        Quarvel::Audio::Sounds::SoundManager::Instance().PlaySound("cant_afford");
        // Nothing to spend: the boosters store opens over the question, where more can be had. It
        // goes with the question, so a question that times out does not leave it over the verdict.
        StoreWindow::OpenFor(BoosterKind(type), GetNode().GetComponentInParent<Quarvel::UI::Window>());
        return;
    }
    const std::int64_t game = Trivia::GameManager::Instance().GameId();
    Platform::WeakRef<LifelineObject> self(this);
    // Nothing is deducted here; stock and balances change when the reply arrives. The type travels
    // as its number, Refresh as 3 for example, so renumbering LifelineType would change the
    // message.
    Quarvel::API::APIMessage(Quarvel::API::Messages::LifelineUse,
                             {{"type", static_cast<std::int32_t>(type)}, {"game", game}})
        .Send([self](const Quarvel::API::APIResponse& reply) {
            if (auto* lifeline = self.Get()) lifeline->Used(reply);
        });
}

void LifelineObject::Used(const Quarvel::API::APIResponse& reply) {
    // Leaves before anything is touched, so a refused use costs nothing on screen, in stock or in
    // score.
    if (reply.isError || reply.type != Quarvel::API::Replies::LifelineUsed) return;
    const auto& data = DataReader::Data(reply);
    const auto profile = ProfileManager::Instance().LocalProfile();
    if (profile) {
        // The reply carries new totals, not differences: 120 gems with a reply of 95 become 95. A
        // field left out keeps the present balance.
        profile->gems = DataReader::Int32(data, "gems", profile->gems);
        profile->logic = DataReader::Int32(data, "logic", profile->logic);
    }

    auto& game = Trivia::GameManager::Instance();
    // Can be null when no question screen is up; the stock, the points and the balances are still
    // booked then.
    GameQuestionWindow* screen = GameQuestionWindow::Current();
    if (type == LifelineType::Refresh) {
        // The replacement must be playable before the old question goes: a broken one changes nothing
        // on screen (the stock and balances the server reported still count).
        auto content = TriviaManager::ProcessData(data);
        const std::string problem = content.Problem();
        const auto due = DataReader::Int64(data, "timer");
        if (!problem.empty() || !due) {
            Platform::Log::Error("Refreshed question cannot be played: {}",
                                 problem.empty() ? "no timer" : problem);
        } else if (screen) {
            const std::int32_t round = DataReader::Int32(data, "round", 0);
            game.bonus = DataReader::Bool(data, "bonus", game.bonus);
            game.question = content.question;
            // The answer handler captures this copy, so an answer is submitted for the question it
            // was drawn with, even if game.question has been replaced by then.
            auto question = content.question;
            screen->Render(question, *due, "Round " + std::to_string(round),
                           [question](const TriviaAnswer* answer, bool skipAudio) {
                               Trivia::GameManager::Instance().SubmitAnswer(question, answer, skipAudio);
                           });
            if (auto* survey = screen->surveyLifelineButton.Get()) survey->SetInteractable(false);
        }
    } else if (screen) {
        switch (type) {
            case LifelineType::Reduce:
                screen->Reduce();
                if (auto* b = screen->reduceLifelineButton.Get()) b->SetInteractable(false);
                break;
            case LifelineType::Survey:
                screen->Survey();
                if (auto* b = screen->surveyLifelineButton.Get()) b->SetInteractable(false);
                break;
            case LifelineType::Answer:
                screen->Answer(true);
                break;
            // Handled in the branch above; listed so that the switch covers the whole enum.
            case LifelineType::Refresh:
                break;
        }
    }
    Quarvel::Audio::Sounds::SoundManager::Instance().PlaySound(SoundName(type));
    if (profile) {
        if (std::int32_t* stock = StockOf(*profile, type))
            *stock = DataReader::Int32(data, StockField(type), *stock);
    }

    if (game.gameMode != GameMode::Battle) {
        // The cast also yields null for a null screen, so no separate test is needed.
        if (auto* versus = dynamic_cast<VersusModeWindow*>(screen); versus && profile) {
            versus->IncrementPlayerScore(profile->id, UsePoints, false);
        }
    }
    if (screen) screen->IncrementScore(UsePoints);
    game.pointEntries.push_back({ScoreType::LifelineUsed, UsePoints});
    game.gameScore += UsePoints;
    // Comes last because it reads the stock written above: using the last one held switches the
    // button from quantity to price.
    Render();
}
