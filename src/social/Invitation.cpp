// Invitation: the decline both invitation windows send.
#include "social/Invitation.h"

#include "net/APIMessage.h"
#include "shell/UIManager.h"

// Sends a decline and, on the one reply type that confirms it, runs the caller's follow-up before
// closing the window.
void Invitation::Decline(const char* type, nlohmann::ordered_json data, const char* confirmed,
                         const char* windowId, std::function<void()> onDeclined) {
    // The reply callback keeps `confirmed` and `windowId` as bare pointers, so both strings must
    // outlive the reply.
    Quarvel::API::APIMessage(type, std::move(data))
        .Send([confirmed, windowId,
               onDeclined = std::move(onDeclined)](const Quarvel::API::APIResponse& reply) {
            if (reply.isError || reply.type != confirmed) return;
            if (onDeclined) onDeclined();
            Quarvel::UI::UIManager::Instance().ToggleWindow(windowId, false, Quarvel::UI::DisableMode::None,
                                                            true, 0.5f);
        });
}
