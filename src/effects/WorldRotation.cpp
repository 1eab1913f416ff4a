// WorldRotation: summing rotations up the tree.
#include "effects/WorldRotation.h"

#include "platform/ui/Node.h"

namespace Quarvel::UI {

// Sums rotations from a node up to the root, and works back from that sum to set one: under
// parents totalling 30, Set to 90 stores 60.
float WorldRotation::Get(const Platform::Node& node) {
    float total = 0;
    for (const Platform::Node* n = &node; n; n = n->Parent()) total += n->Rotation();
    return total;
}

void WorldRotation::Set(Platform::Node& node, float degrees) {
    const float above = node.Parent() ? Get(*node.Parent()) : 0.0f;
    node.SetRotation(degrees - above);
}

}  // namespace Quarvel::UI
