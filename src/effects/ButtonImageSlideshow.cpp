// ButtonImageSlideshow: the fade loop and the picture change at each invisible end.
#include "effects/ButtonImageSlideshow.h"

#include "platform/core/Log.h"
#include "platform/tween/TweenScheduler.h"
#include "platform/ui/Node.h"

namespace Quarvel::UI {

namespace {

// Fades an image's alpha towards a target and swaps its picture when a run ends with the image
// invisible. Start sets up the tween, OnRunEnd picks the next position, and the picture comes from
// one source function shared by all slideshows, which SetCategoryPictures replaces.
ButtonImageSlideshow::CategoryPictures& Source() {
    static ButtonImageSlideshow::CategoryPictures* source = new ButtonImageSlideshow::CategoryPictures();
    return *source;
}

}  // namespace

void ButtonImageSlideshow::SetCategoryPictures(CategoryPictures source) {
    Source() = std::move(source);
}

void ButtonImageSlideshow::Start() {
    position = 0;
    if (!image) {
        Platform::Log::Warning("ButtonImageSlideshow on {} has no image", GetNode().Path());
        return;
    }
    const Platform::Color start = image->GetColor();
    auto tween = Platform::TweenScheduler::Instance().To(start.a, targetAlpha, time,
                                                         [target = image](const float& alpha) {
                                                             if (auto* i = target.Get())
                                                                 i->SetColor(i->GetColor().WithAlpha(alpha));
                                                         });
    Configure(tween, true);
    tween.OnLoop([this] { OnRunEnd(); }).OnComplete([this] { OnRunEnd(); });
    tweener.Replace(tween);
}

void ButtonImageSlideshow::OnRunEnd() {
    const Platform::Image* shown = image.Get();
    // An end at alpha 1 changes nothing, while one at 0 goes on; the small margin accepts values
    // just above 0.
    if (!shown || shown->GetColor().a > 0.01f) return;
    ++position;
    // With three sprites the positions run 1, 2, 0, 1; with none the position stays 0.
    if (position >= static_cast<int>(sprites.size())) position = 0;
    const auto& source = Source();
    if (!source) return;
    source(position, [target = image](std::shared_ptr<const Platform::Picture> picture) {
        // The image is looked up again here, since it may be gone when the picture arrives.
        if (auto* i = target.Get()) i->SetPicture(std::move(picture));
    });
}

}  // namespace Quarvel::UI
