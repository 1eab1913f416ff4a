// TeamInviteWindow: an invitation into someone's team ("TeamInvite"), to accept or decline. Accepting
// opens the team screen on the team joined. Main thread only.
#pragma once

#include "shell/Window.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/WeakRef.h"

#include <cstdint>
#include <string>

class TeamInviteWindow : public Platform::Component<TeamInviteWindow, Quarvel::UI::Window> {
  public:
    static constexpr float fadeTime = 0.5f;

    void Render(std::int32_t partyId, const std::string& inviter);
    void Accept();
    void Reject();

    Platform::WeakRef<Platform::Label> inviterLabel;
    Platform::WeakRef<Platform::Button> acceptButton;
    Platform::WeakRef<Platform::Button> rejectButton;

    std::int32_t party = 0;
};
