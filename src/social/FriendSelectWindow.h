// FriendSelectWindow: the picker of online friends ("FriendSelect") that other screens use to invite
// someone. The caller fills it and shows it, and hides it when it is done with the choice:
//
//   auto& ui = Quarvel::UI::UIManager::Instance();
//   if (auto* picker = ui.GetWindow<FriendSelectWindow>("FriendSelect")) {
//       picker->Render([](std::shared_ptr<Profile> friendProfile) { ... invite friendProfile->id ... });
//       ui.ToggleWindow("FriendSelect", true, Quarvel::UI::DisableMode::None, true, 0.5f);
//   }
//
// Its back button closes it without a choice. Main thread only.
#pragma once

#include "social/Profile.h"

#include "shell/Window.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Node.h"
#include "platform/ui/WeakRef.h"

#include <functional>
#include <memory>
#include <vector>

// One row of the picker: the friend's name and avatar; pressing it hands the profile on.
class FriendSelectButton : public Platform::Component<FriendSelectButton> {
  public:
    using Action = std::function<void(std::shared_ptr<Profile>)>;

    void Render(std::shared_ptr<Profile> profile, Action onClick);

    Platform::WeakRef<Platform::Label> nameLabel;
    Platform::WeakRef<Platform::Image> avatar;
    Platform::WeakRef<Platform::Button> button;
};

class FriendSelectWindow : public Platform::Component<FriendSelectWindow, Quarvel::UI::Window> {
  public:
    using Action = FriendSelectButton::Action;
    static constexpr float fadeTime = 0.5f;

    // Rebuilds the rows from a fresh friend list: one per online friend, in list order, each filled
    // once its profile arrives. Choosing one calls `action` with that friend's profile.
    void Render(Action action);
    // The rows from the lists as last loaded, without asking for the list; `fetchProfiles` false also
    // leaves the rows with the list's handles (pictures of the screen, which has no server).
    void Build(const Action& action, bool fetchProfiles = true);

    void OnInitialized() override;

    Platform::WeakRef<Platform::Node> rowTemplate;
    Platform::WeakRef<Platform::Node> rowParent;
    Platform::WeakRef<Platform::Node> emptyNotice;
    Platform::WeakRef<Platform::Button> closeButton;

    std::vector<Platform::WeakRef<FriendSelectButton>> rows;

  private:
    void ClearRows();
    int generation = 0;  // a reload's rows replace those of any load still under way
};
