// ChatObject: a chat row's texts and its way to the sender's profile.
#include "social/ChatObject.h"

#include "social/MainMenuWindow.h"

#include "platform/core/Log.h"
#include "shell/UIManager.h"

// Fills a chat row and lets a press on the name open the sender's profile. Render stores the id
// and bot flag that OpenProfile tests, and replaces the button's action, so a row rendered again
// for another line does not pile up presses.
void ChatObject::Render(std::uint32_t id, const std::string& name, const std::string& msg, bool isBot) {
    playerId = id;
    bot = isBot;
    if (auto* label = nameLabel.Get()) label->SetText(name + ":");
    if (auto* label = messageLabel.Get()) label->SetText(msg);
    if (auto* button = nameButton.Get()) {
        const Platform::WeakRef<ChatObject> self(this);
        button->onClick.RemoveAll();
        button->onClick.Add([self] {
            if (auto* row = self.Get()) row->OpenProfile();
        });
    }
}

void ChatObject::OpenProfile() const {
    if (playerId == 0 || bot) return;
    // The player is loaded before the window is toggled; without a hook the window still opens, if
    // it exists.
    if (auto& load = MainMenuWindow::Hooks().loadProfile) {
        load(playerId);
    } else {
        Platform::Log::Warning("No profile screen in this build yet to load player {}", playerId);
    }
    auto& ui = Quarvel::UI::UIManager::Instance();
    if (ui.GetWindow("Profile")) ui.ToggleWindow("Profile", true, Quarvel::UI::DisableMode::None, true, 0.5f);
}
