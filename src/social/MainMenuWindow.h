// MainMenuWindow: the main menu ("MainMenu"), the home screen of a signed-in player. For now it shows
// who is signed in: name, avatar, friends online, and the register button of a guest account.
#pragma once

#include "shell/Window.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Node.h"
#include "platform/ui/Picture.h"
#include "platform/ui/WeakRef.h"

#include <memory>
#include <string>

class MainMenuWindow : public Platform::Component<MainMenuWindow, Quarvel::UI::Window> {
  public:
    void SetUserName(const std::string& name);
    void SetAvatar(std::shared_ptr<const Platform::Picture> picture);
    void SetOnlineFriends(int count);
    // Only a guest account that has not registered shows the register button.
    void ShowRegisterButton(bool show);

    Platform::WeakRef<Platform::Label> userName;
    Platform::WeakRef<Platform::Image> avatar;
    Platform::WeakRef<Platform::Label> friendsOnline;
    Platform::WeakRef<Platform::Button> registerButton;
};
