// DontDestroy: marks its node to survive scene loads. The scene loader keeps every top-level node that
// carries it when it replaces the current scene.
#pragma once

#include "platform/ui/Behaviour.h"
#include "platform/ui/Node.h"

namespace Quarvel::Scenes {

class DontDestroy : public Platform::Component<DontDestroy> {
  public:
    static bool Marked(const Platform::Node& node) { return node.GetComponent<DontDestroy>() != nullptr; }
};

}  // namespace Quarvel::Scenes
