// MainMenuWindow: the signed-in player's details on the main menu.
#include "social/MainMenuWindow.h"

#include <fmt/format.h>

void MainMenuWindow::SetUserName(const std::string& name) {
    if (auto* label = userName.Get()) label->SetText(name);
}

void MainMenuWindow::SetAvatar(std::shared_ptr<const Platform::Picture> picture) {
    if (auto* image = avatar.Get()) image->SetPicture(std::move(picture));
}

void MainMenuWindow::SetOnlineFriends(int count) {
    if (auto* label = friendsOnline.Get()) label->SetText(fmt::format("{} online", count));
}

void MainMenuWindow::ShowRegisterButton(bool show) {
    if (auto* button = registerButton.Get()) button->GetNode().SetActive(show);
}
