// Image: a coloured rectangle (rounded, or a circle), optionally showing a picture, optionally filled
// only in part: horizontally, vertically or radially.
#pragma once

#include "platform/ui/Graphic.h"
#include "platform/ui/Picture.h"

#include <memory>
#include <string>

namespace Platform {

enum class FillMethod { None, Horizontal, Vertical, Radial };
// Where the fill starts: Horizontal from the left or right; Vertical from the bottom or top;
// Radial from the top, going clockwise.
enum class FillOrigin { Start, End };

class Image : public Component<Image, Graphic> {
  public:
    float FillAmount() const { return fillAmount; }
    void SetFillAmount(float value);
    void SetPicture(std::shared_ptr<const Picture> value);
    void SetPictureName(std::string name);

    std::shared_ptr<const Picture> picture;  // set by code (downloads)
    std::string pictureName;                 // a picture shipped with the app, relative to the assets
    float cornerRadius = 0;                  // reference pixels; negative: fully round (circle or pill)
    FillMethod fillMethod = FillMethod::None;
    FillOrigin fillOrigin = FillOrigin::Start;
    float fillAmount = 1;
    bool preserveAspect = false;
};

}  // namespace Platform
