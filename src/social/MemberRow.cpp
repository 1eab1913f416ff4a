// MemberRow: a group member's row, its removal and its way to the profile.
#include "social/MemberRow.h"

#include "social/FriendViews.h"
#include "social/MainMenuWindow.h"
#include "social/ProfileManager.h"

#include "net/APIMessage.h"
#include "platform/core/Log.h"
#include "platform/ui/ComponentRegistry.h"
#include "shell/UIManager.h"

using Platform::Log;
using namespace FriendViews;

// Fills one member's row, wires its kick and profile buttons, and optionally fetches the profile
// for a fresher name and avatar. The row remembers whose it is, so a late answer for another
// player is dropped. The static helpers send a removal request and clear or count the rows under a
// parent, leaving out the template node they are copied from.
void MemberRow::Show(const Shown& member, std::function<void()> kick) {
    playerId = member.userId;
    Write(nameLabel, member.name);
    FriendViews::Show(crown, member.leader);
    FriendViews::Show(pending, member.pending);
    ShowButton(kickButton, member.mayKick);
    Wire(kickButton, std::move(kick));
    const auto id = member.userId;
    Wire(profileButton, [id] {
        if (auto& load = MainMenuWindow::Hooks().loadProfile) {
            load(id);
        } else {
            Log::Warning("No profile screen in this build yet to load player {}", id);
        }
        auto& ui = Quarvel::UI::UIManager::Instance();
        // Opens over the current windows without disabling them, and does nothing if no such
        // window exists.
        if (ui.GetWindow("Profile"))
            ui.ToggleWindow("Profile", true, Quarvel::UI::DisableMode::None, true, 0.5f);
    });
    if (!member.fetchProfile) return;
    const Platform::WeakRef<MemberRow> self(this);
    ProfileManager::Instance().GetProfile(
        id,
        [self, id](std::shared_ptr<Profile> profile) {
            auto* row = self.Get();
            // The row may have been destroyed or shown for another member since the request, so
            // the id is compared again.
            if (!row || !profile || row->playerId != id) return;
            // An empty fetched name keeps the one already shown.
            if (!profile->name.empty()) Write(row->nameLabel, profile->name);
            ShowAvatar(row->avatar, profile);
        },
        false, true);
}

// group is captured as a bare pointer, so it must stay valid until the reply, as a string literal
// does. Success does nothing here; onRefused runs only on an error reply.
void MemberRow::SendKick(const char* type, nlohmann::ordered_json data, std::int64_t userId,
                         const char* group, std::function<void()> onRefused) {
    Quarvel::API::APIMessage(type, std::move(data))
        .Send([userId, group, onRefused = std::move(onRefused)](const Quarvel::API::APIResponse& reply) {
            if (!reply.isError) return;
            Log::Info("Removing {} from the {} refused: {}", userId, group, reply.error);
            if (onRefused) onRefused();
        });
}

// A null templ matches no child, so every child is destroyed.
void MemberRow::Clear(Platform::Node* parent, const Platform::Node* templ) {
    if (!parent) return;
    for (const auto& child : parent->Children())
        if (child.get() != templ) child->Destroy();
}

std::size_t MemberRow::Rows(const Platform::Node* parent, const Platform::Node* templ) {
    if (!parent) return 0;
    std::size_t count = 0;
    for (const auto& child : parent->Children()) count += child.get() != templ ? 1 : 0;
    return count;
}

// The avatar and crown field names are parameters, so layouts that name them differently can share
// this binding.
void MemberRow::BindFields(Platform::ComponentType& type, const char* avatarField, const char* crownField) {
    using Platform::Need;
    type.Field("nameLabel", &MemberRow::nameLabel, Need::Required)
        .Field(avatarField, &MemberRow::avatar)
        .Field(crownField, &MemberRow::crown, Need::Required)
        .Field("pending", &MemberRow::pending, Need::Required)
        .Field("kickButton", &MemberRow::kickButton, Need::Required)
        .Field("profileButton", &MemberRow::profileButton);
}
