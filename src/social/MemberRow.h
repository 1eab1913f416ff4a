// MemberRow: one player's row in a group the player belongs to (a team, a custom game's lobby): the
// name, the avatar, the leader's crown, the mark of an invitation not yet taken up, a button that
// removes the player and one that opens their profile. TeamButton and PlayerButton are its two kinds,
// each with the group's own member record and removal request. Main thread only.
#pragma once

#include "platform/ui/Behaviour.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Node.h"
#include "platform/ui/WeakRef.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Platform {
class ComponentType;
}

class MemberRow : public Platform::Behaviour {
  public:
    struct Shown {
        std::int64_t userId = -1;
        std::string name;  // until the profile's own name arrives
        bool leader = false;
        bool pending = false;
        bool mayKick = false;
        bool fetchProfile = true;  // false: no profile asked for (bots, pictures of the screen)
    };

    // Fills the row; `kick` is the remove button's only action.
    void Show(const Shown& member, std::function<void()> kick);

    // Sends a removal. A refusal (the player left meanwhile) is logged and `onRefused` runs, so the
    // list can be asked for as the server has it now; otherwise the server's notice redraws it.
    static void SendKick(const char* type, nlohmann::ordered_json data, std::int64_t userId,
                         const char* group, std::function<void()> onRefused);
    // Replaces every row under `parent` but the template with one per member, in order, each made from
    // the template and rendered by its row of kind `Row`.
    template <class Row, class Member>
    static void Rebuild(Platform::Node* parent, Platform::Node* templ, const std::vector<Member>& members,
                        bool fetchProfiles);
    // The binding table's fields, under the layout names of the row's kind.
    static void BindFields(Platform::ComponentType& type, const char* avatarField, const char* crownField);
    // Destroys every row under `parent` but the template.
    static void Clear(Platform::Node* parent, const Platform::Node* templ);
    // The rows under `parent`, the template not counted.
    static std::size_t Rows(const Platform::Node* parent, const Platform::Node* templ);

    std::int64_t playerId = -1;
    Platform::WeakRef<Platform::Label> nameLabel;
    Platform::WeakRef<Platform::Image> avatar;
    Platform::WeakRef<Platform::Node> crown;
    Platform::WeakRef<Platform::Node> pending;
    Platform::WeakRef<Platform::Button> kickButton;
    Platform::WeakRef<Platform::Button> profileButton;
};

template <class Row, class Member>
void MemberRow::Rebuild(Platform::Node* parent, Platform::Node* templ, const std::vector<Member>& members,
                        bool fetchProfiles) {
    if (!parent || !templ) return;
    Clear(parent, templ);
    for (const auto& member : members) {
        Platform::Node& node = templ->Instantiate(*parent);
        if (auto* row = node.template GetComponent<Row>()) row->Render(member, fetchProfiles);
    }
}
