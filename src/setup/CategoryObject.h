// CategoryObject: one entry of the category list: the category's name and picture, and either the
// featured mark with the time left in the featured period or the membership mark. Pressing it opens
// "CategoryGame" for the category.
#pragma once

#include "match/TriviaCategory.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Node.h"
#include "platform/ui/WeakRef.h"

#include <memory>

class CategoryObject : public Platform::Component<CategoryObject> {
  public:
    static constexpr float fadeTime = 0.5f;

    void Render(std::shared_ptr<TriviaCategory> shown);
    // A featured entry counts down to the end of the featured period.
    void Update(double seconds) override;

    Platform::WeakRef<Platform::Label> label;
    Platform::WeakRef<Platform::Image> image;
    Platform::WeakRef<Platform::Button> button;
    Platform::WeakRef<Platform::Node> plusIcon;
    Platform::WeakRef<Platform::Node> featureIcon;
    Platform::WeakRef<Platform::Label> featureLabel;
    bool featured = false;
    std::shared_ptr<TriviaCategory> category;
};
