// BusySpinner: one turn step per frame.
#include "social/BusySpinner.h"

#include "platform/ui/Node.h"

#include <cmath>

void BusySpinner::Update(double seconds) {
    auto& node = GetNode();
    node.SetRotation(std::fmod(node.Rotation() + degreesPerSecond * static_cast<float>(seconds), 360.0f));
}
