// WorldRotation: a node's angle on screen (its own rotation plus that of every node above it).
#pragma once

namespace Platform {
class Node;
}

namespace Quarvel::UI {

class WorldRotation {
  public:
    static float Get(const Platform::Node& node);
    // Sets the node's own rotation so that its angle on screen becomes degrees.
    static void Set(Platform::Node& node, float degrees);
};

}  // namespace Quarvel::UI
