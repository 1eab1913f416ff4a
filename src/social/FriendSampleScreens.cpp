// FriendSampleScreens: sample lists and records for pictures of the screens.
#include "social/FriendSampleScreens.h"

#include "social/FriendManager.h"
#include "social/FriendSelectWindow.h"

#include "shell/UIManager.h"

using Quarvel::UI::UIManager;

namespace {

void SampleLists() {
    auto& manager = FriendManager::Instance();
    manager.friends = {{FriendEntry::Friend, 4294967301, 101, "TriviaTitan", true},
                       {FriendEntry::Friend, 4294967302, 102, "Brainstorm_88", true},
                       {FriendEntry::Friend, 4294967303, 103, "quiz.queen", false}};
    manager.requests = {{FriendEntry::Sent, 4294967304, 104, "FactHunter", false},
                        {FriendEntry::Received, 4294967305, 105, "NightOwl", false}};
}

}  // namespace

void ShowFriendScreenSample(const std::string& windowId, std::shared_ptr<const Platform::Picture> avatar) {
    (void)avatar;
    auto& ui = UIManager::Instance();
    if (windowId == "FriendSelect") {
        if (auto* picker = ui.GetWindow<FriendSelectWindow>(windowId)) {
            SampleLists();
            picker->Build(nullptr, false);
        }
    }
}
