// FriendSampleScreens: sample lists and records for pictures of the screens.
#include "social/FriendSampleScreens.h"

#include "social/FriendManager.h"
#include "social/FriendSelectWindow.h"
#include "social/FriendsWindow.h"
#include "social/ProfileScreens.h"

#include "net/APIResponse.h"

#include "shell/UIManager.h"

using Quarvel::UI::UIManager;

namespace {

// Overwrites the shared manager's lists, which stay this way until the next load. The record ids
// lie above the 32-bit range, so they need the full width of FriendEntry::id.
void SampleLists() {
    auto& manager = FriendManager::Instance();
    manager.friends = {{FriendEntry::Friend, 4294967301, 101, "TriviaTitan", true},
                       {FriendEntry::Friend, 4294967302, 102, "Brainstorm_88", true},
                       {FriendEntry::Friend, 4294967303, 103, "quiz.queen", false}};
    manager.requests = {{FriendEntry::Sent, 4294967304, 104, "FactHunter", false},
                        {FriendEntry::Received, 4294967305, 105, "NightOwl", false}};
}

std::shared_ptr<Profile> SampleProfile(std::shared_ptr<const Platform::Picture> avatar) {
    auto profile = std::make_shared<Profile>();
    profile->id = 101;
    profile->name = "TriviaTitan";
    profile->exp = 5200;
    profile->games = 248;
    profile->wins = 131;
    profile->totalScore = 186420;
    profile->image = std::move(avatar);
    return profile;
}

}  // namespace

void ShowFriendScreenSample(const std::string& windowId, std::shared_ptr<const Platform::Picture> avatar) {
    auto& ui = UIManager::Instance();
    if (windowId == "Friends") {
        if (auto* friends = ui.GetWindow<FriendsWindow>(windowId)) {
            SampleLists();
            friends->Rebuild(false);
            // Only the first row gets the picture; the check for an empty list must come before
            // front, which is undefined on an empty vector.
            if (auto* row = friends->friendRows.empty() ? nullptr : friends->friendRows.front().Get()) {
                if (auto* image = row->avatar.Get()) {
                    // The layout tints the empty circle, so the colour is set to white to show the
                    // picture in its own colours.
                    image->SetColor(Platform::Color::White());
                    image->SetPicture(avatar);
                }
            }
        }
    }
    if (windowId == "Profile") {
        if (auto* profile = ui.GetWindow<ProfileWindow>(windowId)) profile->Show(SampleProfile(avatar));
    }
    if (windowId == "ReportPlayer") {
        if (auto* report = ui.GetWindow<ReportPlayerWindow>(windowId)) report->Render(SampleProfile(avatar));
    }
    if (windowId == "Leaderboards") {
        if (auto* board = ui.GetWindow<LeaderboardWindow>(windowId)) {
            // A reply made by hand lets the board render by the path it offers for replies; type,
            // json and hasData are all filled in here.
            Quarvel::API::APIResponse reply;
            reply.type = "leaderboard/loaded";
            reply.json = {{"data", {{"results", nlohmann::ordered_json::array()}}}};
            const char* names[] = {"TriviaTitan", "Brainstorm_88", "quiz.queen", "FactHunter", "NightOwl",
                                   "QuizWizard",  "PolarBear",     "Marigold",   "atlas_99",   "Kestrel"};
            std::int64_t score = 2418560;
            // i is raised before the subtraction, so the second row is 131277 + 7001 lower. The
            // scores run 2418560, 2280282, 2135003 and on down to 922022, which keeps the rows in
            // rank order. The bound of 10 must match the number of names.
            for (int i = 0; i < 10; ++i, score -= 131277 + i * 7001)
                reply.json["data"]["results"].push_back(
                    {{"id", 101 + i}, {"handle", names[i]}, {"score", score}});
            reply.hasData = true;
            board->Render(reply);
        }
    }
    if (windowId == "FriendSelect") {
        if (auto* picker = ui.GetWindow<FriendSelectWindow>(windowId)) {
            SampleLists();
            // Gives two rows, as two of the three sample friends are online. The null action is
            // never used, since a row gets its click handler only when a profile arrives and none
            // is fetched.
            picker->Build(nullptr, false);
        }
    }
}
