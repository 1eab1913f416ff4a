// WindowScreenshots: every window opened alone and drawn.
#include "app/WindowScreenshots.h"

#include "match/GameManager.h"
#include "match/screens/GameInviteWindow.h"
#include "match/screens/GameViewWindow.h"
#include "match/screens/MatchScreenSamples.h"
#include "match/screens/RoundScreenSamples.h"
#include "shell/MessageWindow.h"
#include "shell/UIManager.h"
#include "social/ChatWindow.h"
#include "social/FriendSampleScreens.h"
#include "social/MainMenuWindow.h"
#include "social/OptionsWindow.h"
#include "social/TeamInviteWindow.h"
#include "social/TeamWindow.h"

#include "persist/Player.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

#include <date/date.h>

#include <cmath>

using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;

namespace {

// Photographs the windows of a scene one after another: state is staged, the window opened, sample
// content filled in, about two seconds of frames run in fixed steps of 0.05 s, and the canvas
// saved as a PNG. The samples go through the real windows and the shared Player, TeamManager and
// GameManager, so what one window stages can be seen by those after it unless it is cleared. That
// makes the order of steps within a window matter. The frames are stepped by hand, so the game's
// own loop must not be running yet.
void RunFrames(Platform::FrameLoop& loop, double seconds) {
    constexpr double frame = 0.05;
    for (double done = 0; done < seconds; done += frame) loop.RunFrame(frame);
}

// A made-up avatar: a warm disc with a lighter centre, so the picture is plain to see.
std::shared_ptr<const Platform::Picture> SampleAvatar() {
    // Pixels are appended row by row as four bytes each, so the buffer ends at 64 * 64 * 4 = 16384
    // bytes and agrees with the width and height set here.
    auto picture = std::make_shared<Platform::Picture>();
    constexpr int side = 64;
    picture->width = picture->height = side;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // The distance is measured from a point at half the width and a third of the height,
            // in units of the side. The blend reaches the outer colour at 0.625, or 40 pixels. The
            // pixel at (0, 63) is about 0.82 away, which gives 1.31 and is clamped to 1, so it
            // gets exactly 229, 72, 77.
            const double d = std::hypot(x - side / 2.0, y - side / 3.0) / side;
            const auto shade = [d](double from, double to) {
                return static_cast<std::uint8_t>(std::lround(from + (to - from) * std::min(1.0, d * 1.6)));
            };
            picture->rgba.insert(picture->rgba.end(), {shade(255, 229), shade(216, 72), shade(160, 77), 255});
        }
    }
    return picture;
}

// A signed-in player of a few weeks with today's daily question open.
void ShowSampleMenu(MainMenuWindow& menu) {
    // Times are set relative to the clock, so the sample looks equally fresh whenever the pictures
    // are taken. The last ticket lies 12 minutes back, and the daily question ends five hours
    // after it, 4 h 48 min from now.
    const auto now = Platform::Time::Instance().UnixMillis();
    Profile sample;
    sample.name = "QuizWizard";
    sample.gems = 1250;
    sample.logic = 340;
    sample.tickets = 3;
    sample.lastTicket = Profile::DateTime{std::chrono::milliseconds(now - 12 * 60'000)};
    sample.exp = 1350;
    sample.reduces = 3;
    sample.surveys = 2;
    sample.skips = 5;
    sample.retries = 1;
    menu.SetUserName(sample.name);
    menu.SetOnlineFriends(3);
    menu.SetChatNotifications(12);
    menu.ShowRegisterButton(true);
    menu.SetAvatar(SampleAvatar());
    menu.ShowProfile(sample);
    // The expiry is floored to whole seconds because %T would print the milliseconds of a finer
    // time as a fraction.
    menu.RenderDaily({{"id", 1},
                      {"expiration", date::format("%FT%TZ", std::chrono::floor<std::chrono::seconds>(
                                                                sample.lastTicket + std::chrono::hours(5)))},
                      {"answered", false},
                      {"category", {{"id", 1}, {"title_en", "Science"}}},
                      {"topic", {{"id", 1}, {"title_en", "The Solar System"}}}});
}

// An evening's talk, with a long line that wraps and a bot's greeting.
void ShowSampleChat(ChatWindow& chat) {
    chat.AddMessage(0, "Vorlo", "Welcome! Be kind, and have fun.", true);
    chat.AddMessage(77, "Nova", "anyone up for a Battle?", false);
    chat.AddMessage(78, "Pip", "Just got 9 in a row in Science, the space questions are tough tonight",
                    false);
    chat.AddMessage(5, "QuizWizard", "count me in!", false);
    chat.AddMessage(79, "Marigold_the_Great", "gg everyone", false);
}

// The player leads a team of three with one invitation open, and the team has said hello.
void ShowSampleTeam(TeamWindow& team) {
    // The player's own id comes from the save, so the leader's row and the second message belong
    // to the local account; the other ids are made up.
    const auto self = static_cast<std::int64_t>(Player::Instance().database.online.userId);
    // Set before the members are shown, so the list is built while the player already counts as
    // leader.
    TeamManager::Instance().role = TeamRole::Leader;
    team.ShowMembers({{77, "Nova", TeamRole::Member, true},
                      {self, "QuizWizard", TeamRole::Leader, true},
                      {78, "Pip", TeamRole::Member, true},
                      {79, "Marigold_the_Great", TeamRole::Member, false}},
                     false);
    team.AddMessage(77, "Nova", "ready when you are");
    team.AddMessage(static_cast<std::uint32_t>(self), "QuizWizard", "starting in a sec!");
}

// A Versus game the player hosts: two friends joined, one invitation open and a bot.
void StageSampleLobby(GameViewWindow* lobby) {
    // First half of the lobby sample, run before the window opens so that it finds a match to
    // draw. The flag stays off until ShowSampleLobby turns it back on, so the two must be called
    // as a pair. A missing window only skips the flag; the match is staged either way.
    if (lobby) lobby->reloadOnRender = false;
    auto& match = Trivia::GameManager::Instance();
    const auto self = static_cast<std::int64_t>(Player::Instance().database.online.userId);
    match.SetGame(41);
    match.gameMode = GameMode::Versus;
    match.role = Role::Host;
    match.players = {{Role::Player, 77, "Nova", true, false},
                     {Role::Host, self, "QuizWizard", true, false},
                     {Role::Player, 79, "Marigold_the_Great", false, false},
                     {Role::Player, 901, "Pip", true, true}};
}

// Second half of the lobby sample, run once the window is open. It fills in the players and the
// talk, then undoes the staging.
void ShowSampleLobby(GameViewWindow& lobby) {
    Trivia::GameManager::Instance().gameMode = GameMode::Versus;  // the other samples' staging may change it
    lobby.ShowPlayers(false);
    lobby.AddMessage(77, "Nova", "let's go!");
    lobby.AddMessage(79, "Marigold_the_Great", "joining in a sec");
    // The sample game ends with its picture, so the windows after it see no match.
    Trivia::GameManager::Instance().ClearGame();
    lobby.reloadOnRender = true;
}

}  // namespace

// A picture that fails doesn't stop the run: its path is added to the result and the next window
// follows, so an empty list means that all were written.
std::vector<std::string> WriteWindowScreenshots(Platform::UiScene& scene, Platform::FrameLoop& loop,
                                                Platform::Renderer& renderer,
                                                const std::filesystem::path& dir, const std::string& prefix) {
    std::vector<std::string> failed;
    // An error in making the folder isn't reported here. If the folder is unusable, the
    // screenshots fail and their paths show up in the result.
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    RunFrames(loop, 0.1);  // the window manager starts and closes every window
    auto& ui = UIManager::Instance();
    for (const auto& id : scene.WindowIds()) {
        // The message box is opened by its own ShowYesNo and not by a toggle, with the start
        // screen opened first as its background. Its buttons get no callbacks, since nothing is
        // clicked here.
        if (id == "Message") {
            ui.ToggleWindow("Start", true, DisableMode::Others, false, 0.5f);
            if (auto* box = ui.GetWindow<Quarvel::UI::MessageWindow>("Message")) {
                box->ShowYesNo(
                    "Already Logged In",
                    "Your account is already in use on another device,\n\nPlease stop playing on that "
                    "device and try again.",
                    nullptr, "Retry", nullptr, "Cancel");
            }
        } else {
            // Staging comes before the toggle because a window may read match state while it
            // opens. The calls that fill a window's content come after it, so that opening can't
            // wipe what they have set.
            MatchScreenSamples::Stage(id);
            if (id == "GameView") StageSampleLobby(ui.GetWindow<GameViewWindow>(id));
            ui.ToggleWindow(id, true, DisableMode::Others, false, 0.5f);
            MatchScreenSamples::AfterOpen(id);
            ShowRoundScreenSample(id);
            // The typed lookup runs only for the matching id, here and in the lines below. If it
            // finds nothing, the sample is skipped and the window is still photographed as it
            // stands.
            if (auto* menu = id == "MainMenu" ? ui.GetWindow<MainMenuWindow>(id) : nullptr)
                ShowSampleMenu(*menu);
            if (auto* options = id == "Options" ? ui.GetWindow<OptionsWindow>(id) : nullptr)
                options->ShowPlayer("QuizWizard", SampleAvatar(), true);
            ShowFriendScreenSample(id, SampleAvatar());
            if (auto* chat = id == "Chat" ? ui.GetWindow<ChatWindow>(id) : nullptr) ShowSampleChat(*chat);
            if (auto* team = id == "Team" ? ui.GetWindow<TeamWindow>(id) : nullptr) ShowSampleTeam(*team);
            if (auto* invite = id == "TeamInvite" ? ui.GetWindow<TeamInviteWindow>(id) : nullptr)
                invite->Render(7, "Nova");
            if (auto* lobby = id == "GameView" ? ui.GetWindow<GameViewWindow>(id) : nullptr)
                ShowSampleLobby(*lobby);
            if (auto* invite = id == "GameInvite" ? ui.GetWindow<GameInviteWindow>(id) : nullptr)
                invite->Render(41, "Nova", GameMode::Versus, nullptr);
        }
        RunFrames(loop, 2);  // entry animations and effects run to their end
        // With the prefix "phone-" the window Chat is written to phone-Chat.png inside the folder.
        const auto file = (dir / (prefix + id + ".png")).string();
        if (renderer.Screenshot(scene.GetCanvas(), nullptr, file)) {
            Platform::Log::Info("Wrote {}", file);
        } else {
            failed.push_back(file);
        }
    }
    return failed;
}
