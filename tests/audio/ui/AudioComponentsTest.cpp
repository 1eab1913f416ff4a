// Tests of the click and hover sounds on screen elements: taps and pointer entries play the named
// sound or the element's own record on the fake audio backend, through the same input path as a
// player's, and the layout fields are read and checked.
#include "audio/AudioTestBed.h"
#include "audio/SoundManager.h"
#include "audio/ui/AudioComponents.h"
#include "audio/ui/UIClickSound.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutLoader.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace Quarvel::Audio::Sounds;
using Platform::LogLevel;
using Platform::Node;

// Sends pointer events to a canvas and reads from the sound manager which clips they started. A
// test parses a small layout into the canvas, taps or moves the pointer at fixed points, then
// compares the active clips by file name. Time stands still unless Frames runs, so sounds from
// earlier events stay in the list until a test plays them out. The click component finds its sound
// by name in the table below, while the hover component carries a whole record in its layout.
constexpr const char* kSounds = R"({"sounds": [
  {"id": 1, "name": "ui_click", "sounds": [{"id": 1, "name": "click", "clipPath": "Resources/audio/click.ogg"}]},
  {"id": 2, "name": "buy", "relativeVolume": 0.8,
   "sounds": [{"id": 1, "name": "buy", "clipPath": "Resources/audio/buy.ogg"}]}
]})";

class AudioComponentsTest : public Testing::AudioTestBed {
  protected:
    void SetUp() override {
        assets.Write("data/SoundDatabase.json", kSounds);
        durations = {{"click.ogg", 0.2}, {"buy.ogg", 0.5}, {"hover.ogg", 0.3}};
        // Must come before Show, because the layouts name these components by their type strings.
        Quarvel::Audio::RegisterAudioComponents();
    }

    // One 200 × 200 element in the middle of the canvas with the given components.
    Node& Show(const std::string& components) {
        auto window = Platform::LayoutLoader::ParseWindow(
            nlohmann::json::parse(R"({"window": "W", "root": {"size": [200, 200], "components": [)" +
                                  components + "]}}"),
            "test.json");
        // A layout error fails the test but lets it go on, so all the messages are shown.
        for (const auto& error : window.errors) ADD_FAILURE() << error;
        // The canvas owns the node from here on; the returned reference is valid as long as the
        // node stays in it.
        Node& root = canvas.Root().AddChild(std::move(window.root));
        canvas.Update(0);
        // The element needs its place on the canvas before pointer events can hit it.
        canvas.Layout();
        return root;
    }
    void Tap() {
        // Press and release share one pointer id and one point, which makes them a click.
        canvas.Events().PointerDown(1, kInside);
        canvas.Events().PointerUp(1, kInside);
    }
    // One entry per active sound, repeats included, so the size also tells how many overlap.
    std::vector<std::string> Playing() const {
        std::vector<std::string> clips;
        for (const auto& instance : SoundManager::Instance().ActiveSounds()) {
            clips.push_back(std::filesystem::path(instance->Source().Clip()->Name()).filename().string());
        }
        return clips;
    }

    // The centre of the element Show makes, which spans 440 to 640 across and 860 to 1060 down.
    static constexpr Platform::Vec2 kInside{540, 960};
    static constexpr Platform::Vec2 kOutside{100, 100};
    Platform::Canvas canvas;
};

TEST_F(AudioComponentsTest, AClickPlaysTheNamedSoundAlongsideTheButtonsOwnAction) {
    Node& element =
        Show(R"({"type": "Image"}, {"type": "Button"}, {"type": "UIClickSound", "sound": "buy"})");
    int clicks = 0;
    element.GetComponent<Platform::Button>()->onClick.Add([&] { ++clicks; });
    Tap();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Playing(), (std::vector<std::string>{"buy.ogg"}));
    EXPECT_FLOAT_EQ(SoundManager::Instance().ActiveSounds()[0]->targetVolume, 0.8f);
    // Plays out the 0.5 s clip, so that the next list holds nothing but the next tap's sound.
    Frames(SoundManager::Instance(), 500);
    EXPECT_TRUE(Playing().empty());

    // A screen that re-renders replaces the button's actions; the click sound stays.
    element.GetComponent<Platform::Button>()->onClick.RemoveAll();
    element.GetComponent<Platform::Button>()->onClick.Add([&] { ++clicks; });
    Tap();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(Playing(), (std::vector<std::string>{"buy.ogg"}));
    Frames(SoundManager::Instance(), 500);

    // A button that is not interactable makes no sound either.
    element.GetComponent<Platform::Button>()->SetInteractable(false);
    Tap();
    EXPECT_TRUE(Playing().empty());
}

TEST_F(AudioComponentsTest, TheClickSoundDefaultsToTheUiClickAndAnUnknownNameIsOnlyLogged) {
    Show(R"({"type": "Image"}, {"type": "Button"}, {"type": "UIClickSound"})");
    Tap();
    EXPECT_EQ(Playing(), (std::vector<std::string>{"click.ogg"}));

    auto& other = canvas.Root().CreateChild("Other");
    other.SetBox({0, 0}, {0, 0}, {0, 0}, {200, 200});
    other.AddComponent<Platform::Image>();
    other.AddComponent<Platform::Button>();
    other.AddComponent<UIClickSound>().sound = "missing";
    canvas.Update(0);
    canvas.Layout();
    // This point misses the first element but lies on the second, so the tap reaches the unknown
    // name alone.
    canvas.Events().PointerDown(1, kOutside);
    canvas.Events().PointerUp(1, kOutside);
    EXPECT_TRUE(log.Has(LogLevel::Warning,
                        "Failed to Play Sound 'missing' Because it doesn't exist in the sound list!"));
    // No time has passed, so the one entry is still the first element's click; the unknown name
    // added nothing.
    EXPECT_EQ(Playing().size(), 1u);
}

constexpr const char* kHover = R"({"type": "Image"}, {"type": "UIHoverSound", "sound": {"name": "hover",
  "relativeVolume": 0.5, "sounds": [{"id": 1, "name": "hover", "clipPath": "Resources/audio/hover.ogg"}]}})";

TEST_F(AudioComponentsTest, EnteringTheElementPlaysItsOwnSoundOncePerEntry) {
    SoundManager::Instance().SetVolume(0.6f);
    Show(kHover);
    // A move without a press is enough to enter the element.
    canvas.Events().PointerMove(0, kInside);
    EXPECT_EQ(Playing(), (std::vector<std::string>{"hover.ogg"}));
    // 0.6 sound volume × 0.5 from the element's own record = 0.3.
    EXPECT_FLOAT_EQ(SoundManager::Instance().ActiveSounds()[0]->targetVolume, 0.3f);

    // 20 to the right of the centre is well within the half width of 100.
    canvas.Events().PointerMove(0, {kInside.x + 20, kInside.y});  // still inside: no new entry
    EXPECT_EQ(Playing().size(), 1u);
    canvas.Events().PointerMove(0, kOutside);
    canvas.Events().PointerMove(0, kInside);
    canvas.Events().PointerMove(0, kOutside);
    canvas.Events().PointerMove(0, kInside);
    // Two more entries joined the first, and leaving made no sound. With no frames run, all three
    // are still active.
    EXPECT_EQ(Playing().size(), 3u);
    EXPECT_EQ(loads["hover.ogg"], 1);  // every play shares the one clip
}

TEST_F(AudioComponentsTest, AHoverSoundThatIsNotARecordIsALayoutError) {
    // The hover sound is given as a plain name here, a form that UIClickSound accepts but this
    // component does not.
    const auto window = Platform::LayoutLoader::ParseWindow(nlohmann::json::parse(R"({"window": "W",
      "root": {"components": [{"type": "UIHoverSound", "sound": "hover"}]}})"),
                                                            "bad.json");
    // The loader collects the problem in the window instead of throwing. The check must stop the
    // test on failure, since the next line reads the first error.
    ASSERT_EQ(window.errors.size(), 1u);
    EXPECT_NE(window.errors[0].find("UIHoverSound.sound: expected a sound record"), std::string::npos)
        << window.errors[0];
}

}  // namespace
