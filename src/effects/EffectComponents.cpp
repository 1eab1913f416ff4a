// EffectComponents: the binding tables of the effect components.
#include "effects/EffectComponents.h"

#include "effects/BestFitTween.h"
#include "effects/ButtonImageSlideshow.h"
#include "effects/FillChange.h"
#include "effects/PositionTween.h"
#include "effects/RotationTween.h"
#include "effects/TweenPath.h"
#include "effects/UIColor.h"
#include "effects/UIGradient.h"
#include "effects/UIHoverScale.h"
#include "effects/UIRotate.h"
#include "effects/UIScale.h"
#include "platform/ui/ComponentRegistry.h"

namespace Quarvel::UI {

namespace {

using Platform::ComponentType;

// Binds the run settings that live in TweenEffect and hands the type back, so the caller can chain
// its own fields. The member pointers name TweenEffect, so this suits only components derived from
// it. playOnStart is left out on purpose: ButtonImageSlideshow takes these settings without that
// switch.
ComponentType& RunFields(ComponentType& type) {
    return type.Field("time", &TweenEffect::time)
        .Field("delay", &TweenEffect::delay)
        .Field("easeType", &TweenEffect::easeType)
        .Field("loop", &TweenEffect::loop)
        .Field("loops", &TweenEffect::loops)
        .Field("loopType", &TweenEffect::loopType)
        .Field("ignoreTimeScale", &TweenEffect::ignoreTimeScale);
}

// Adds playOnStart to the shared run settings, for components whose Start reads it to decide
// whether to play at once.
ComponentType& PlayedFields(ComponentType& type) {
    return RunFields(type).Field("playOnStart", &TweenEffect::playOnStart);
}

}  // namespace

void RegisterEffectComponents() {
    auto& r = Platform::ComponentRegistry::Instance();
    // PositionTween derives from Component directly and has its own run fields, so neither helper
    // above fits. Its ease is bound as "ease", while the TweenEffect types use "easeType".
    // startingPosition is not bound because Start overwrites it.
    r.Register<PositionTween>("PositionTween")
        .Field("singleAxes", &PositionTween::singleAxes)
        .Field("axes", &PositionTween::axes)
        .Field("targetCoordinate", &PositionTween::targetCoordinate)
        .Field("targetPosition", &PositionTween::targetPosition)
        .Field("time", &PositionTween::time)
        .Field("ease", &PositionTween::ease)
        .Field("loop", &PositionTween::loop)
        .Field("loopType", &PositionTween::loopType);
    r.Register<RotationTween>("RotationTween")
        .Field("singleAxes", &RotationTween::singleAxes)
        .Field("axes", &RotationTween::axes)
        .Field("targetAngle", &RotationTween::targetAngle)
        .Field("targetRotation", &RotationTween::targetRotation)
        .Field("time", &RotationTween::time)
        .Field("ease", &RotationTween::ease)
        .Field("loop", &RotationTween::loop)
        .Field("loopType", &RotationTween::loopType);
    // Required covers the element and both markers, yet Move still tests the ones it uses, since a
    // weak reference can be empty by the time it runs.
    r.Register<TweenPath>("TweenPath")
        .Field("playOnStart", &TweenPath::playOnStart)
        .Field("tweenedObject", &TweenPath::tweenedObject, Platform::Need::Required)
        .Field("start", &TweenPath::start, Platform::Need::Required)
        .Field("finish", &TweenPath::finish, Platform::Need::Required)
        .Field("easeType", &TweenPath::easeType)
        .Field("loop", &TweenPath::loop)
        .Field("loopCount", &TweenPath::loopCount)
        .Field("loopType", &TweenPath::loopType);
    PlayedFields(r.Register<BestFitTween>("BestFitTween"))
        .Field("targetDistance", &BestFitTween::targetDistance);
    // Only firstImage is required: SetFill skips an image that is not there. The one-second wait
    // has no field because startDelay is a compile-time constant.
    r.Register<FillChange>("FillChange")
        .Field("firstImage", &FillChange::firstImage, Platform::Need::Required)
        .Field("secondImage", &FillChange::secondImage)
        .Field("transitionTime", &FillChange::transitionTime)
        .Field("targetFill", &FillChange::targetFill)
        .Field("easeType", &FillChange::easeType);
    // Only the target is bound here; the starting colour and the graphic are found by Record at
    // run time.
    PlayedFields(r.Register<UIColor>("UIColor")).Field("targetColor", &UIColor::targetColor);
    PlayedFields(r.Register<UIGradient>("UIGradient")).Field("targetGradient", &UIGradient::targetGradient);
    // originalScale is missing from the list because Start takes it from the element.
    r.Register<UIHoverScale>("UIHoverScale")
        .Field("targetScale", &UIHoverScale::targetScale)
        .Field("time", &UIHoverScale::time)
        .Field("easeType", &UIHoverScale::easeType);
    // rotateAmount is the angle to end at, not the turn to add: an element recorded at 30 with
    // rotateAmount 90 turns by 60 degrees.
    PlayedFields(r.Register<UIRotate>("UIRotate")).Field("rotateAmount", &UIRotate::rotateAmount);
    PlayedFields(r.Register<UIScale>("UIScale")).Field("scaleAmount", &UIScale::scaleAmount);
    // With RunFields alone, playOnStart is not offered to layouts for this type. position is left
    // out too, as it is run-time state.
    RunFields(r.Register<ButtonImageSlideshow>("ButtonImageSlideshow"))
        .Field("sprites", &ButtonImageSlideshow::sprites)
        .Field("image", &ButtonImageSlideshow::image, Platform::Need::Required)
        .Field("targetAlpha", &ButtonImageSlideshow::targetAlpha);
}

}  // namespace Quarvel::UI
