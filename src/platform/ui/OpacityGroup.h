// OpacityGroup: multiplies its alpha into everything below it, and can make a subtree
// non-interactable or let the pointer pass through it.
#pragma once

#include "platform/ui/Behaviour.h"

namespace Platform {

class Node;

class OpacityGroup : public Component<OpacityGroup> {
  public:
    float Alpha() const { return alpha; }
    void SetAlpha(float value);

    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    // The product of every group's alpha from node up to the root.
    static float AlphaInHierarchy(const Node& node);
    // False when any enabled group at or above node is not interactable.
    static bool InteractableInHierarchy(const Node& node);
};

}  // namespace Platform
