// OpacityGroup: alpha and interactability walked up the tree.
#include "platform/ui/OpacityGroup.h"

#include "platform/ui/Node.h"

#include <algorithm>

namespace Platform {

void OpacityGroup::SetAlpha(float value) {
    value = std::clamp(value, 0.0f, 1.0f);
    // Compared after clamping, so asking for 1.5 while alpha is 1 returns here without
    // MarkChanged.
    if (value == alpha) return;
    alpha = value;
    MarkChanged();
}

float OpacityGroup::AlphaInHierarchy(const Node& node) {
    float product = 1;
    for (const Node* n = &node; n; n = n->Parent()) {
        for (const auto& c : n->Components()) {
            // A disabled group leaves the product as it is; enabled ones multiply even when they
            // share a node, so 0.5 under 0.5 gives 0.25.
            if (auto* group = dynamic_cast<const OpacityGroup*>(c.get()); group && group->Enabled()) {
                product *= group->alpha;
            }
        }
    }
    return product;
}

bool OpacityGroup::InteractableInHierarchy(const Node& node) {
    for (const Node* n = &node; n; n = n->Parent()) {
        for (const auto& c : n->Components()) {
            if (auto* group = dynamic_cast<const OpacityGroup*>(c.get());
                group && group->Enabled() && !group->interactable) {
                // One such group settles the answer: an interactable group nearer the node cannot
                // turn its part of the tree back on.
                return false;
            }
        }
    }
    return true;
}

}  // namespace Platform
