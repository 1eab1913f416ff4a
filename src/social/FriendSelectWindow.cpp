// FriendSelectWindow: the online friends, each row filled as its profile arrives.
#include "social/FriendSelectWindow.h"

#include "social/FriendManager.h"
#include "social/FriendViews.h"
#include "social/ProfileManager.h"

#include "platform/core/Log.h"
#include "shell/UIManager.h"

#include <fmt/format.h>

using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;

// Without a profile the row keeps the handle Build gave it, and its button gets no action.
void FriendSelectButton::Render(std::shared_ptr<Profile> profile, Action onClick) {
    if (!profile) return;
    FriendViews::Write(nameLabel, profile->name);
    FriendViews::ShowAvatar(avatar, profile);
    if (auto* b = button.Get()) {
        // Clearing first means a second Render replaces the action; otherwise one press would hand
        // on the profile twice.
        b->onClick.RemoveAll();
        b->onClick.Add([profile, onClick = std::move(onClick)] {
            if (onClick) onClick(profile);
        });
    }
}

void FriendSelectWindow::OnInitialized() {
    if (auto* b = closeButton.Get()) {
        b->onClick.RemoveAll();
        b->onClick.Add([] {
            UIManager::Instance().ToggleWindow("FriendSelect", false, DisableMode::None, true, fadeTime);
        });
    }
}

// The rows are weak references, so one whose node has already gone is skipped before the list is
// emptied.
void FriendSelectWindow::ClearRows() {
    for (auto& row : rows)
        if (auto* r = row.Get()) r->GetNode().Destroy();
    rows.clear();
}

void FriendSelectWindow::Render(Action action) {
    ClearRows();
    // Shown until Build finds someone online. A failed load never calls back, so the notice then
    // stays up.
    if (auto* notice = emptyNotice.Get()) notice->SetActive(true);
    // Two quick calls take numbers 1 and 2; when the first load returns, 1 no longer equals
    // generation and its result is dropped, along with its older action.
    const int load = ++generation;
    // The reply may come after the window is gone, so the callback holds it weakly and checks.
    Platform::WeakRef<FriendSelectWindow> self(this);
    FriendManager::Instance().Load([self, load, action = std::move(action)] {
        auto* window = self.Get();
        if (window && load == window->generation) window->Build(action);
    });
}

// Clears the rows again, as it can be called without Render. Offline friends are passed over, and
// the first online one hides the notice.
void FriendSelectWindow::Build(const Action& action, bool fetchProfiles) {
    ClearRows();
    if (auto* notice = emptyNotice.Get()) notice->SetActive(true);
    Platform::Node* templ = rowTemplate.Get();
    Platform::Node* parent = rowParent.Get();
    if (!templ || !parent) return;
    for (const auto& entry : FriendManager::Instance().friends) {
        if (!entry.online) continue;
        if (auto* notice = emptyNotice.Get()) notice->SetActive(false);
        Platform::Node& node = templ->Instantiate(*parent);
        node.SetName(fmt::format("Friend{}", entry.playerId));
        auto* row = node.GetComponent<FriendSelectButton>();
        if (!row) {
            Platform::Log::Error("The friend picker's row template has no FriendSelectButton");
            node.Destroy();
            // Every row comes from the same template, so the next ones would fail alike.
            return;
        }
        FriendViews::Write(row->nameLabel, entry.username);  // until the profile arrives
        Platform::WeakRef<FriendSelectButton> rowRef(row);
        rows.push_back(rowRef);
        if (!fetchProfiles) continue;
        // The row may be cleared before its profile arrives; the weak reference then comes back
        // empty and the profile is ignored.
        ProfileManager::Instance().GetProfile(entry.playerId, [rowRef, action](std::shared_ptr<Profile> p) {
            if (auto* r = rowRef.Get()) r->Render(std::move(p), action);
        });
    }
}
