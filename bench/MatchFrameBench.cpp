// The frames of an eight-player Versus question on the shipped phone scene, each timed on its own:
// the queue, every behaviour's update, tweens, layout and the full software redraw at 1080 × 2340.
// Rounds in a row: the question pops in, the countdown bar drains (turning orange for the last
// five seconds), the seven others' answers arrive as "game/answer" pushes (three people whose
// profiles and avatars load, four bots) and move the strip's scores with their "+N", and at 8 s the
// player taps the right answer: the others' choices are revealed on the answer buttons and the reply's
// points fly in. Each round ends just before the verdict sound would open the result screen.
// Baseline in the same run: a full software render of the empty background at the same size.
#include "BenchReport.h"
#include "PhoneScene.h"

#include "match/GameManager.h"
#include "match/TriviaQuestion.h"
#include "match/screens/VersusModeWindow.h"
#include "util/QVRandom.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int roundCount = 3, passCount = 3;
constexpr double tapAt = 8.0, roundEnd = 9.4, questionSeconds = 10.0;

std::shared_ptr<TriviaQuestion> MakeQuestion(int round) {
    static const char* const texts[] = {"Which planet has the most known moons?",
                                        "Which element has the chemical symbol Fe, and has been worked by "
                                        "smiths for more than three thousand years?",
                                        "In which year did the first crewed landing on the Moon take place?"};
    static const char* const answers[][4] = {{"Saturn", "Jupiter", "Uranus", "Neptune"},
                                             {"Iron", "Fluorine", "Francium", "Lead"},
                                             {"1969", "1965", "1972", "1958"}};
    auto category = std::make_shared<TriviaCategory>();
    category->name = "Science";
    auto topic = std::make_shared<TriviaTopic>();
    topic->name = round == 2 ? "History of Space Flight" : "Our Solar System";
    topic->category = category;
    auto question = std::make_shared<TriviaQuestion>();
    question->id = 100 + round;
    round %= 3;
    question->name = texts[round % 3];
    question->topic = topic;
    for (int i = 0; i < 4; ++i) {
        TriviaAnswer answer;
        answer.id = question->id * 10 + i;
        answer.name = answers[round % 3][i];
        answer.correctAnswer = i == 0;
        question->answers.push_back(answer);
    }
    return question;
}

struct OtherAnswer {
    double at;
    std::int64_t player;
    bool bot;
    int answer;  // 0 is the right one
    int score;
};

}  // namespace

int main(int argc, char** argv) {
    // `--screenshots FOLDER`: a picture of the first round before and after the tap, to check what is drawn.
    const std::string shots = Bench::ScreenshotFolder(argc, argv);
    Bench::PhoneScene phone;
    if (!phone.Ready()) {
        std::fprintf(stderr, "the phone scene did not load\n");
        return 1;
    }
    phone.reply = [](const std::string& type, const nlohmann::json&) -> std::optional<nlohmann::json> {
        if (type == "game/answer")
            return nlohmann::json{{"type", "answer/correct"}, {"data", {{"score", 850}}}};
        return std::nullopt;
    };
    phone.SignIn();
    Quarvel::QVRandom::Instance().Seed(1);  // the same answer order every run, so pictures compare

    auto& ui = Quarvel::UI::UIManager::Instance();
    auto& game = Trivia::GameManager::Instance();
    game.gameId = 42;
    game.gameMode = GameMode::Versus;
    game.players = {{Role::Player, Bench::PhoneScene::localId, "QuizWizard", true, false},
                    {Role::Player, 9001, "Nova", true, false},
                    {Role::Player, 9002, "Quill", true, false},
                    {Role::Player, 9003, "Marigold_the_Great", true, false},
                    {Role::Player, 901, "Pip", true, true},
                    {Role::Player, 902, "Bolt", true, true},
                    {Role::Player, 903, "Juniper", true, true},
                    {Role::Player, 904, "Rook", true, true}};
    const std::vector<OtherAnswer> others = {{1.2, 901, true, 0, 900},  {1.9, 9001, false, 0, 860},
                                             {2.6, 902, true, 1, -250}, {3.4, 9002, false, 0, 700},
                                             {4.3, 903, true, 2, -250}, {5.5, 9003, false, 0, 520},
                                             {6.8, 904, true, 0, 380}};

    auto* screen = ui.GetWindow<VersusModeWindow>(GameQuestionWindow::VersusId);
    if (!screen) {
        std::fprintf(stderr, "no VersusQuestion window\n");
        return 1;
    }
    // Passes of the rounds one after another; the least disturbed one counts, as in BestOf.
    Bench::BestPass passes;
    int tapped = 0;
    for (int pass = 0; pass < passCount; ++pass) {
        Bench::FrameTimes passTimes;
        for (int inPass = 0; inPass < roundCount; ++inPass) {
            const int round = pass * roundCount + inPass;
            auto question = MakeQuestion(round);
            game.question = question;
            ui.ToggleWindow(GameQuestionWindow::VersusId, true, Quarvel::UI::DisableMode::Others, false,
                            0.5f);
            if (round == 0) {
                screen->Clear();
                screen->RenderPlayers();
            }
            screen->Render(
                question,
                Platform::Time::Instance().UnixMillis() + static_cast<std::int64_t>(questionSeconds * 1000),
                "Round " + std::to_string(round + 1), [question](const TriviaAnswer* answer, bool skipAudio) {
                    Trivia::GameManager::Instance().SubmitAnswer(question, answer, skipAudio);
                });
            std::size_t next = 0;
            bool answered = false;
            for (int frame = 0; frame < static_cast<int>(roundEnd * 60); ++frame) {
                const double now = frame / 60.0;
                while (next < others.size() && others[next].at <= now) {
                    const auto& other = others[next++];
                    phone.Push("game/answer",
                               {{"game", 42},
                                {"question", question->id},
                                {"answer", question->answers[static_cast<std::size_t>(other.answer)].id},
                                {"player", other.player},
                                {"score", other.score},
                                {"bot", other.bot}});
                }
                if (!answered && now >= tapAt) {
                    answered = true;
                    for (const auto& slot : screen->answerItems) {
                        auto* item = slot.Get();
                        if (item && item->Answer() && item->Answer()->correctAnswer && item->button.Get()) {
                            item->button->onClick.Invoke();
                            ++tapped;
                        }
                    }
                }
                passTimes.ms.push_back(phone.Frame());
                if (!shots.empty() && round == 0 &&
                    (frame == static_cast<int>(tapAt * 60) - 1 ||
                     frame == static_cast<int>(roundEnd * 60) - 1))
                    phone.Renderer().Screenshot(phone.Scene().GetCanvas(), nullptr,
                                                shots + "/versus-" + std::to_string(frame) + ".png");
            }
            phone.Frames(30);  // the verdict; not the question screen's frames
        }
        passes.Add(std::move(passTimes));
    }
    const Bench::FrameTimes& times = passes.best;
    const auto* strip = screen->playerParent.Get();
    const int stripEntries = static_cast<int>(screen->playerObjects.size());
    const auto empty = Bench::BestEmptyBackground(passCount, times.ms.size());

    std::printf(
        "match_frame: %zu frames of %d Versus rounds in %d passes (the best pass's figures), %d players "
        "in the strip, %d avatars loaded\n",
        passes.frames, passCount * roundCount, passCount, stripEntries, phone.AvatarRequests());
    Bench::ReportFrames("match_frame.versus_question", times, empty);
    Bench::Report("match_frame.empty_background_p99", empty.P99(), "ms", "baseline");
    // The scene must really have played: every round tapped, the whole strip shown.
    return strip && tapped == passCount * roundCount && stripEntries == 8 ? 0 : 1;
}
