// Tests of the effects that run on their own: fills, start-time moves and turns, paths between
// markers, hover enlargement and the category picture slideshow.
#include "EffectScene.h"

#include "effects/ButtonImageSlideshow.h"
#include "effects/FillChange.h"
#include "effects/PositionTween.h"
#include "effects/RotationTween.h"
#include "effects/TweenPath.h"
#include "effects/UIHoverScale.h"

#include "platform/ui/Image.h"

#include <gtest/gtest.h>

using namespace Quarvel::UI;
using Platform::Vec2;
using Testing::EffectScene;

// The wait before the fill moves is a fixed second, on top of transitionTime. A transition of 0
// therefore jumps to the target when that second ends, while a longer one only begins to move
// then.
TEST(FillChange, StartsOneSecondAfterThePlayWhateverItsTransitionTime) {
    for (const float transition : {0.0f, 0.5f, 2.0f}) {
        EffectScene s;
        Platform::Node& node = s.Element("Ring");
        auto& first = node.AddComponent<Platform::Image>();
        auto& second = s.Element("Bar").AddComponent<Platform::Image>();
        auto& fill = node.AddComponent<FillChange>();
        fill.firstImage = first;
        fill.secondImage = second;
        fill.transitionTime = transition;
        fill.targetFill = 0.8f;
        // Declared inside the loop, so each transition time counts its own completions: 1 after
        // the forward run and 2 after the backward one.
        int done = 0;
        fill.Play(false, [&] { ++done; });
        EXPECT_EQ(first.FillAmount(), 0);
        s.Run(1.0);
        // After eight frames of 0.125 s the wait is just over: a transition of 0 already shows
        // 0.8, while 0.5 and 2 are still at 0.
        EXPECT_EQ(first.FillAmount(), transition > 0 ? 0 : 0.8f) << transition;
        // One frame more than the transition needs, so that the completion has surely run.
        s.Run(transition + 0.125);
        EXPECT_EQ(done, 1) << transition;
        EXPECT_FLOAT_EQ(first.FillAmount(), 0.8f);
        EXPECT_EQ(second.FillAmount(), first.FillAmount());

        fill.Play(true, [&] { ++done; });
        // Playing backwards holds the target fill through the same one-second wait, then empties
        // both images.
        EXPECT_FLOAT_EQ(second.FillAmount(), 0.8f);
        s.Run(1.0 + transition + 0.125);
        EXPECT_EQ(done, 2);
        EXPECT_EQ(first.FillAmount(), 0);
        EXPECT_EQ(second.FillAmount(), 0);
    }
}

TEST(FillChange, ANewRunReplacesOneUnderWay) {
    EffectScene s;
    auto& image = s.Element("Ring").AddComponent<Platform::Image>();
    auto& fill = image.GetNode().AddComponent<FillChange>();
    // Only firstImage is set: the effect also runs without a second image.
    fill.firstImage = image;
    fill.transitionTime = 0.5f;
    int forwards = 0, backwards = 0;
    fill.Play(false, [&] { ++forwards; });
    // Half a second falls inside the one-second wait, so the forward run is replaced before its
    // fill has moved. Its completion must not run later either.
    s.Run(0.5);
    fill.Play(true, [&] { ++backwards; });
    // The backward run needs 1 + 0.5 = 1.5 s. The rest of the 3 s would show a forward run that
    // had been left going.
    s.Run(3);
    EXPECT_EQ(forwards, 0);
    EXPECT_EQ(backwards, 1);
    EXPECT_EQ(image.FillAmount(), 0);
}

// Neither effect is played by hand; both start by themselves once frames run. With singleAxes set,
// only the axis picked by axes moves, towards targetCoordinate; otherwise the whole position moves
// towards targetPosition.
TEST(PositionTween, MovesOneAxisOrTheWholePositionFromWhereItStarted) {
    EffectScene s;
    Platform::Node& single = s.Element("Single");
    single.SetAnchoredPosition({10, 20});
    auto& up = single.AddComponent<PositionTween>();
    up.singleAxes = true;
    // Axis 1 is y: it goes from 20 to 120 in one second, so it stands at 70 after half of it.
    up.axes = 1;
    up.targetCoordinate = 120;
    up.time = 1;
    Platform::Node& whole = s.Element("Whole");
    auto& across = whole.AddComponent<PositionTween>();
    across.targetPosition = {300, -100};
    across.time = 1;
    across.loop = true;
    across.loopType = Platform::LoopType::Yoyo;

    s.Run(0.5);
    EXPECT_EQ(single.AnchoredPosition().x, 10);
    EXPECT_NEAR(single.AnchoredPosition().y, 70, 1e-3);
    single.SetAnchoredPosition({55, single.AnchoredPosition().y});  // x is left alone at every step
    s.Run(0.5);
    EXPECT_EQ(single.AnchoredPosition(), (Vec2{55, 120}));
    // The start is recorded once, so the x of 55 set during the move does not change it.
    EXPECT_EQ(up.startingPosition, (Vec2{10, 20}));

    // One second in, the first leg has just ended at the target; the way back ends at two seconds.
    EXPECT_EQ(whole.AnchoredPosition(), (Vec2{300, -100}));
    s.Run(1);  // back and forth without end
    EXPECT_EQ(whole.AnchoredPosition(), (Vec2{0, 0}));
    // Ten more seconds are five whole round trips of 2 s, so the element is at its start again.
    s.Run(10);
    EXPECT_EQ(whole.AnchoredPosition(), (Vec2{0, 0}));
}

TEST(RotationTween, TurnsToItsTargetAndRefusesAnAxisAFlatElementLacks) {
    EffectScene s;
    Platform::Node& node = s.Element("Star");
    auto& turn = node.AddComponent<RotationTween>();
    turn.targetRotation = 90;
    turn.time = 0.5f;
    Platform::Node& tilted = s.Element("Tilted");
    auto& tilt = tilted.AddComponent<RotationTween>();
    tilt.singleAxes = true;
    // Axis 0 is not the one a flat element turns about, so the request for 45 degrees leaves the
    // rotation at 0.
    tilt.axes = 0;
    tilt.targetAngle = 45;
    tilt.time = 0.5f;
    s.Run(0.5);
    EXPECT_EQ(node.Rotation(), 90);
    EXPECT_EQ(tilted.Rotation(), 0);
}

// The card and the markers have different parents, so their anchored positions cannot be compared
// directly. The checks use world centres, which the layout works out, and so each one comes after
// a Layout call.
TEST(TweenPath, MovesAndTurnsTheElementOntoTheMarkers) {
    EffectScene s;
    Platform::Node& path = s.Element("Path");
    path.SetBox({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1000, 1000});
    Platform::Node& start = s.Element("Start", &path);
    start.SetAnchoredPosition({-300, 0});
    Platform::Node& finish = s.Element("Finish", &path);
    finish.SetAnchoredPosition({200, 400});
    finish.SetRotation(-90);
    Platform::Node& holder = s.Element("Holder", &path);
    holder.SetScale({2, 2});  // the moving element sits in a scaled parent
    Platform::Node& card = s.Element("Card", &holder);
    // Under the holder's scale of 2, -150 lies at -300 in the path, which is where the start
    // marker is. The finish at (200, 400) is likewise (100, 200) in the holder's own units.
    card.SetAnchoredPosition({-150, 0});
    auto& tween = path.AddComponent<TweenPath>();
    tween.tweenedObject = card;
    tween.start = start;
    tween.finish = finish;
    // No frame has run yet, so the layout is done by hand to give the markers and the card their
    // places before the move.
    s.canvas.Layout();

    int finished = 0;
    tween.Move(false, 0.5f, [&] { ++finished; });
    s.Run(0.5);
    s.canvas.Layout();
    EXPECT_NEAR(card.WorldCenter().x, finish.WorldCenter().x, 1e-3);
    EXPECT_NEAR(card.WorldCenter().y, finish.WorldCenter().y, 1e-3);
    EXPECT_NEAR(card.Rotation(), 270, 1e-3);  // -90 normalised
    EXPECT_EQ(finished, 1);

    // The completion may be left out.
    tween.Move(true, 0.5f);
    s.Run(0.5);
    s.canvas.Layout();
    EXPECT_NEAR(card.WorldCenter().x, start.WorldCenter().x, 1e-3);
    EXPECT_NEAR(card.WorldCenter().y, start.WorldCenter().y, 1e-3);
}

TEST(TweenPath, PlayOnStartMovesToTheFinishInTwoSecondsWhenEnabled) {
    EffectScene s;
    Platform::Node& start = s.Element("Start");
    Platform::Node& finish = s.Element("Finish");
    finish.SetAnchoredPosition({100, 0});
    Platform::Node& card = s.Element("Card");
    s.canvas.Layout();
    Platform::Node& holder = s.Element("Holder");
    // The holder is inactive while the component is added and filled in, so enabling it is what
    // starts the move, with playOnStart and the markers already set.
    holder.SetActive(false);
    auto& tween = holder.AddComponent<TweenPath>();
    tween.playOnStart = true;
    tween.tweenedObject = card;
    tween.start = start;
    tween.finish = finish;
    holder.SetActive(true);
    s.Run(1);
    // No duration is given, so the built-in two seconds apply: after one second the card is
    // halfway, at 50 of 100.
    EXPECT_NEAR(card.AnchoredPosition().x, 50, 1e-3);
    s.Run(1);
    EXPECT_NEAR(card.AnchoredPosition().x, 100, 1e-3);
}

TEST(UIHoverScale, GrowsUnderThePointerAndShrinksBackUnlessDisabled) {
    EffectScene s;
    Platform::Node& button = s.Element("Answer");
    button.AddComponent<Platform::Image>();
    auto& hover = button.AddComponent<UIHoverScale>();
    hover.targetScale = {1.2f, 1.2f};
    hover.time = 0.25f;
    s.canvas.Layout();
    // The 200 by 100 button sits in the middle of the 1000 by 1000 canvas, so (500, 500) is on it
    // and (10, 10) is well outside.
    s.canvas.Events().PointerMove(0, {500, 500});
    s.Run(0.25);
    EXPECT_EQ(button.Scale(), (Vec2{1.2f, 1.2f}));
    s.canvas.Events().PointerMove(0, {10, 10});
    s.Run(0.25);
    EXPECT_EQ(button.Scale(), (Vec2{1, 1}));

    // Disabled while the pointer is away and the scale is back at 1, so growth after this could
    // only come from the new pointer entry.
    hover.SetEnabled(false);
    s.canvas.Events().PointerMove(0, {500, 500});
    s.Run(0.25);
    EXPECT_EQ(button.Scale(), (Vec2{1, 1}));
}

// Each fade takes 0.5 s, so with Yoyo the image is invisible at 0.5, 1.5, 2.5 and 3.5 s. A new
// picture is asked for at just those moments, which keeps the swap unseen.
TEST(ButtonImageSlideshow, CyclesThroughTheCategoryPicturesWhileInvisible) {
    EffectScene s;
    std::vector<int> asked;
    auto picture = std::make_shared<Platform::Picture>();
    // The picture source belongs to the class, not to one slideshow, and this one answers at once,
    // inside the call.
    ButtonImageSlideshow::SetCategoryPictures([&](int index, ButtonImageSlideshow::PictureReady ready) {
        asked.push_back(index);
        ready(picture);
    });
    Platform::Node& button = s.Element("Featured");
    auto& image = button.AddComponent<Platform::Image>();
    auto& show = button.AddComponent<ButtonImageSlideshow>();
    show.image = image;
    show.sprites = {"a", "b", "c"};
    show.targetAlpha = 0;
    show.time = 0.5f;
    show.loop = true;
    show.loopType = Platform::LoopType::Yoyo;
    s.Run(0.5);  // faded out: the next picture
    EXPECT_EQ(asked, (std::vector<int>{1}));
    EXPECT_EQ(image.picture, picture);
    s.Run(0.5);  // faded back in: no change
    EXPECT_EQ(asked, (std::vector<int>{1}));
    s.Run(3.0);
    // Four seconds have passed in all. After index 2, the last of the three sprites, the count
    // wraps to 0.
    EXPECT_EQ(asked, (std::vector<int>{1, 2, 0, 1}));
    // The source outlives this test and its lambda refers to locals here, so it is removed before
    // they go.
    ButtonImageSlideshow::SetCategoryPictures(nullptr);
}
