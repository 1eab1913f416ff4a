// Image: setters that mark the drawing as changed.
#include "platform/ui/Image.h"

#include <algorithm>

namespace Platform {

void Image::SetFillAmount(float value) {
    // Clamped before the comparison, so setting 1.5 on a full image changes nothing.
    value = std::clamp(value, 0.0f, 1.0f);
    if (value == fillAmount) return;
    fillAmount = value;
    MarkChanged();
}

void Image::SetPicture(std::shared_ptr<const Picture> value) {
    // There is no equality check here: setting the same picture again still marks a change.
    picture = std::move(value);
    MarkChanged();
}

void Image::SetPictureName(std::string name) {
    if (name == pictureName) return;
    pictureName = std::move(name);
    MarkChanged();
}

}  // namespace Platform
