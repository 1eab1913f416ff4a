// ButtonImageSlideshow: fades a button's picture and, each time it is invisible, swaps in the picture
// of the next category, so the button cycles through the categories.
//
// The pictures come from the content manager's category list, through the source it installs with
// SetCategoryPictures; without a source (or for an index past the list) the picture stays as it is.
#pragma once

#include "effects/TweenEffect.h"
#include "platform/ui/Image.h"
#include "platform/ui/Picture.h"
#include "platform/ui/WeakRef.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quarvel::UI {

class ButtonImageSlideshow : public Platform::Component<ButtonImageSlideshow, TweenEffect> {
  public:
    using PictureReady = std::function<void(std::shared_ptr<const Platform::Picture>)>;
    // Fetches the picture of the category at an index of the category list and calls back on the
    // main thread when it has arrived; does nothing when there is no category at that index.
    using CategoryPictures = std::function<void(int index, PictureReady ready)>;
    static void SetCategoryPictures(CategoryPictures source);

    void Start() override;

    std::vector<std::string> sprites;  // only its length counts: how many pictures to cycle through
    Platform::WeakRef<Platform::Image> image;
    float targetAlpha = 0;
    int position = 0;  // index of the picture shown

  private:
    void OnRunEnd();
};

}  // namespace Quarvel::UI
