// SafeArea: anchors from the canvas's safe area.
#include "platform/ui/SafeArea.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Node.h"

namespace Platform {

void SafeArea::PreLayout() {
    const Canvas* canvas = GetCanvas();
    if (!canvas) return;
    const Rect area = canvas->SafeAreaAnchors();
    GetNode().SetAnchors({area.x, area.y}, {area.x + area.width, area.y + area.height});
    GetNode().SetOffsets({0, 0}, {0, 0});
}

}  // namespace Platform
