// ChatObject: one row of a chat list, the sender's name and the line. Pressing the name opens the
// sender's profile, unless the line is a bot's or has no sender.
#pragma once

#include "platform/ui/Behaviour.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/WeakRef.h"

#include <cstdint>
#include <string>

class ChatObject : public Platform::Component<ChatObject> {
  public:
    void Render(std::uint32_t playerId, const std::string& name, const std::string& msg, bool bot);
    // The name's press.
    void OpenProfile() const;

    Platform::WeakRef<Platform::Label> nameLabel;
    Platform::WeakRef<Platform::Label> messageLabel;
    Platform::WeakRef<Platform::Button> nameButton;

    std::uint32_t playerId = 0;
    bool bot = false;
};
