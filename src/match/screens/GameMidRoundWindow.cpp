// GameMidRoundWindow: the standings poll and its rows.
#include "match/screens/GameMidRoundWindow.h"

#include "match/GameManager.h"
#include "match/LoadingCover.h"
#include "match/screens/ScreenText.h"

#include "audio/MusicManager.h"
#include "net/APIMessage.h"
#include "net/DataReader.h"
#include "net/MessageTypes.h"
#include "persist/Player.h"
#include "platform/core/FrameTime.h"
#include "platform/core/Log.h"
#include "shell/UIManager.h"
#include "social/ProfileManager.h"

using Quarvel::API::APIMessage;
using Quarvel::API::APIResponse;
using Quarvel::API::DataReader;
using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;

// Keeps the standings fresh by polling the match and redrawing the rows from the replies.
// OnWindowOpened arms the timer, UIUpdate counts it up and calls Poll, and a good reply goes to
// RenderStandings, which orders the players with SortByScore and copies the row template. The
// loading flag switches the polling: set on opening if there is a match, cleared once the match is
// gone.
void GameMidRoundWindow::OnWindowOpened() {
    // Standings opened after the match ended (a tap that crossed its last push) have nothing to poll;
    // the end of the match shows its own screen.
    loading = Trivia::GameManager::Instance().HasGame();
    timer = refreshRate;  // the first poll goes out on the first frame
}

// The timer restarts when a poll is sent, not when its reply comes, and any overshoot is dropped:
// at a rate of 2, a poll sent at 2.1 is followed by one a full 2 later.
void GameMidRoundWindow::UIUpdate() {
    timer += static_cast<float>(Platform::FrameTime::Instance().Delta());
    if (timer < refreshRate || !loading) return;
    timer = 0;
    Poll();
}

void GameMidRoundWindow::Poll() {
    if (!Trivia::GameManager::Instance().HasGame()) {
        loading = false;
        return;
    }
    // The reply may come after the window is gone, so the callback holds a weak reference instead
    // of this.
    const Platform::WeakRef<GameMidRoundWindow> self(this);
    APIMessage(Quarvel::API::Messages::GameLoad, {{"game", Trivia::GameManager::Instance().GameId()}})
        .Send([self](const APIResponse& reply) {
            if (!reply.isError) {
                if (auto* window = self.Get()) window->RenderStandings(DataReader::Data(reply));
                return;
            }
            // Other errors leave loading set, so the next poll tries again.
            if (reply.error != Quarvel::API::Errors::GameInvalid) return;
            // The match is gone: nothing more will come for it.
            Platform::Log::Warning("The match is gone; back to the main menu");
            if (auto* window = self.Get()) window->loading = false;
            Trivia::GameManager::Instance().ClearGame();
            LoadingCover::Cover([] {
                auto& music = Quarvel::Audio::Music::MusicManager::Instance();
                music.StopAll(true, 1, false);
                music.PlaySongByGroupName("main_menu");
                auto& ui = UIManager::Instance();
                ui.ToggleWindow("Game", false, DisableMode::None, false, 0.5f);
                ui.ToggleWindow("MainSafeArea", true, DisableMode::Siblings, false, 0.5f);
                // The menu group opens empty by itself: its main menu opens with it.
                ui.ToggleWindow("MainMenu", true, DisableMode::None, false, 0.5f);
                LoadingCover::Uncover();
            });
        });
}

// Insertion sort from the back; a missing score counts as 0 and anything but an array gives an
// empty list. Scores 10, 30, 10, 20 grow as [10], [30, 10], [30, 10, 10], [30, 20, 10, 10].
std::vector<nlohmann::ordered_json> GameMidRoundWindow::SortByScore(const nlohmann::ordered_json& players) {
    std::vector<nlohmann::ordered_json> sorted;
    if (!players.is_array()) return sorted;
    for (const auto& player : players) {
        const std::int64_t score = DataReader::Int64(player, "score", 0);
        auto at = sorted.end();
        // Behind the last earlier player whose score is greater or equal: equal scores keep their order.
        while (at != sorted.begin() && DataReader::Int64(*(at - 1), "score", 0) < score) --at;
        sorted.insert(at, player);
    }
    return sorted;
}

void GameMidRoundWindow::RenderStandings(const nlohmann::ordered_json& data) {
    if (auto* label = playersLeftLabel.Get())
        label->SetText(ScreenText::WholeNumber(DataReader::Int32(data, "playerCount", 0)));
    Platform::Node* parent = positionParent.Get();
    PlayerPosition* templ = positionTemplate.Get();
    if (!parent || !templ) return;
    // The template may sit among the rows it is copied for; destroying it would leave the next
    // poll nothing to copy.
    for (const auto& child : parent->Children())
        if (child.get() != &templ->GetNode()) child->Destroy();

    // The key is checked first because indexing a const JSON object with a missing key is
    // undefined.
    const auto sorted =
        SortByScore(DataReader::Array(data, "players") ? data["players"] : nlohmann::ordered_json());
    const std::int64_t own = ProfileManager::Instance().LocalProfile()
                                 ? ProfileManager::Instance().LocalProfile()->id
                                 : static_cast<std::int64_t>(Player::Instance().database.online.userId);
    const std::size_t rows = std::min<std::size_t>(sorted.size(), MaxRows);
    for (std::size_t i = 0; i < rows; ++i) {
        const auto& player = sorted[i];
        auto* row = templ->GetNode().Instantiate(*parent).GetComponent<PlayerPosition>();
        if (!row) continue;
        // Ranks follow the position in the list, so two players tied for the lead show 1 and 2.
        if (auto* label = row->rankLabel.Get())
            label->SetText(ScreenText::WholeNumber(static_cast<std::int64_t>(i) + 1));
        if (auto* label = row->scoreLabel.Get())
            label->SetText(ScreenText::WholeNumber(DataReader::Int64(player, "score", 0)));
        const std::string handle = DataReader::String(player, "handle", "");
        if (auto* label = row->nameLabel.Get()) label->SetText(handle);
        const auto id = DataReader::Int64(player, "id");
        // Bots and players without an id keep the handle as their name; for the others it stands
        // in until the profile arrives.
        if (DataReader::Bool(player, "bot", false) || !id) continue;
        if (*id == own) row->GetNode().SetScale({1.2f, 1.2f});
        // The next poll replaces the rows, so a profile or picture can arrive for a row already
        // destroyed; both callbacks check again.
        const Platform::WeakRef<PlayerPosition> shown(row);
        ProfileManager::Instance().GetProfile(*id, [shown](std::shared_ptr<Profile> profile) {
            auto* entry = shown.Get();
            if (!entry || !profile) return;
            if (auto* label = entry->nameLabel.Get()) label->SetText(profile->name);
            profile->GetImage([shown](std::shared_ptr<const Platform::Picture> picture) {
                if (auto* arrived = shown.Get())
                    if (auto* image = arrived->profilePicture.Get()) image->SetPicture(std::move(picture));
            });
        });
    }
}
