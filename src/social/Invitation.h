// Invitation: what the two invitation windows (into a team, into a custom game) share: the inviter's
// name, the two buttons pointed at the window's own answers, and a decline that closes the window once
// the server confirms it. Main thread only.
#pragma once

#include "social/FriendViews.h"

#include "platform/ui/Label.h"
#include "platform/ui/WeakRef.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace Invitation {

// Shows the inviter and points the window's accept and reject buttons at its Accept and Reject.
template <class W>
void Show(W& window, const Platform::WeakRef<Platform::Label>& inviterLabel, const std::string& inviter) {
    FriendViews::Write(inviterLabel, inviter);
    const Platform::WeakRef<W> self(&window);
    FriendViews::Wire(window.acceptButton, [self] {
        if (auto* shown = self.Get()) shown->Accept();
    });
    FriendViews::Wire(window.rejectButton, [self] {
        if (auto* shown = self.Get()) shown->Reject();
    });
}

// Sends the decline; on a reply of type `confirmed` runs `onDeclined` and closes the window `windowId`
// with a 0.5 s fade. Any other reply leaves the invitation open.
void Decline(const char* type, nlohmann::ordered_json data, const char* confirmed, const char* windowId,
             std::function<void()> onDeclined = nullptr);

}  // namespace Invitation
