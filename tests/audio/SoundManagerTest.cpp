// Tests of sound effects on the fake clock and the silent backend: variant choice by locale, the
// end reports that match screens chain on, loops, delays, volumes, stops and kills.
#include "audio/AudioTestBed.h"
#include "audio/SoundManager.h"
#include "locale/Localization.h"
#include "util/QVRandom.h"

#include <set>

namespace {

using namespace Quarvel::Audio::Sounds;
using Platform::LogLevel;

// Plays sounds from small tables written for each test, moves the fake time forward, and then
// looks at the active list, the audio source and the number of callbacks. The callback is the
// thread through the tests: a sound that runs out or cannot start reports once, while one that is
// stopped, killed or looping reports nothing. Delayed sounds take a longer path, from a timer to
// the main thread queue, and start when that queue is drained. Of the three locales here, the
// third has no spoken variant in the sound table.
constexpr const char* kLocales = R"({
  "locales": [{"id": 0, "name": "English", "entries": []}, {"id": 1, "name": "Français", "entries": []},
              {"id": 2, "name": "Deutsch", "entries": []}],
  "keys": []
})";

// A negative locale makes a variant that is not localized; localeId is then written as 0, so
// isLocalized is what tells it from an English one. For example, id 2 with locale 1 gives
// "variant_2", isLocalized true and localeId 1.
std::string Variant(int id, const std::string& file, int locale = -1) {
    return R"({"id": )" + std::to_string(id) + R"(, "name": "variant_)" + std::to_string(id) +
           R"(", "isLocalized": )" + (locale >= 0 ? "true" : "false") + R"(, "localeId": )" +
           std::to_string(std::max(locale, 0)) + R"(, "clipPath": "Resources/audio/)" + file + R"("})";
}

// Each record sets up one case: one variant, three variants, one per locale, two records sharing
// both id and name, a path that does not parse, a clip that does not load, and a loop. Records
// without relativeVolume play at the full sound volume.
const std::string kSounds = R"({"sounds": [
  {"id": 1, "name": "ding", "relativeVolume": 0.5, "sounds": [)" +
                            Variant(1, "ding.ogg") + R"(]},
  {"id": 2, "name": "three", "sounds": [)" +
                            Variant(1, "v1.ogg") + "," + Variant(2, "v2.ogg") + "," + Variant(3, "v3.ogg") +
                            R"(]},
  {"id": 3, "name": "line", "sounds": [)" +
                            Variant(1, "line_en.ogg", 0) + "," + Variant(2, "line_fr.ogg", 1) +
                            R"(]},
  {"id": 4, "name": "dup", "sounds": [)" +
                            Variant(1, "dup_first.ogg") + R"(]},
  {"id": 4, "name": "dup", "sounds": [)" +
                            Variant(1, "dup_second.ogg") + R"(]},
  {"id": 6, "name": "broken", "sounds": [{"id": 1, "name": "bad", "clipPath": "audio/noresource"}]},
  {"id": 7, "name": "gone", "sounds": [)" +
                            Variant(1, "gone.ogg") + R"(]},
  {"id": 8, "name": "loop", "sounds": [)" +
                            Variant(1, "loop.ogg") + R"(]}
]})";

class SoundManagerTest : public Testing::AudioTestBed {
  protected:
    void SetUp() override {
        assets.Write("data/LocalizationDatabase.json", kLocales);
        assets.Write("data/SoundDatabase.json", kSounds);
        // Lengths in seconds. gone.ogg has no entry, and the test of unplayable clips expects its
        // load to fail.
        durations = {{"ding.ogg", 1.0},      {"v1.ogg", 0.2},         {"v2.ogg", 0.2},
                     {"v3.ogg", 0.2},        {"line_en.ogg", 0.5},    {"line_fr.ogg", 0.5},
                     {"dup_first.ogg", 0.3}, {"dup_second.ogg", 0.3}, {"loop.ogg", 1.0}};
    }
    SoundManager& sounds() { return SoundManager::Instance(); }
    // Gives the bare file name, such as "v1.ogg". The instance is dereferenced unchecked, so pass
    // one that has started or is waiting, not the null of a failed play.
    static std::string Clip(const std::shared_ptr<SoundInstance>& instance) {
        return std::filesystem::path(instance->Source().Clip()->Name()).filename().string();
    }
};

TEST_F(SoundManagerTest, LoadsTheTable) {
    // Both "dup" records count: loading keeps duplicates rather than merging them.
    EXPECT_EQ(sounds().Database().sounds.size(), 8u);
    EXPECT_TRUE(log.Has(LogLevel::Info, "Initializing Sound Manager... Loading Sound Database..."));
    EXPECT_TRUE(log.Has(LogLevel::Info, "Sound Database Loaded! 8 total Sounds."));
}

TEST_F(SoundManagerTest, ASoundEndsAfterItsClipAndReportsItsSoundOnce) {
    std::vector<const Sound*> ended;
    auto instance = sounds().PlaySound("ding", 0, false, [&](const Sound* s) { ended.push_back(s); });
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(instance->started);
    EXPECT_EQ(instance->Name(), "SoundInstance");
    EXPECT_TRUE(instance->Source().Positional());
    // The clip lasts 1.0 s, so 900 ms leaves it playing and the next 100 ms brings it exactly to
    // its end.
    Frames(sounds(), 900);
    EXPECT_TRUE(ended.empty());
    Frames(sounds(), 100);
    ASSERT_EQ(ended.size(), 1u);
    // Compares addresses: the callback receives the table's own record, not a copy.
    EXPECT_EQ(ended[0], sounds().GetSound("ding"));
    EXPECT_TRUE(log.Has(LogLevel::Info, "Sound finished playing!"));
    EXPECT_TRUE(sounds().ActiveSounds().empty());
    // The manager has dropped the instance by now; the test's shared pointer keeps it readable.
    EXPECT_TRUE(instance->Destroyed());
    Frames(sounds(), 1000);
    EXPECT_EQ(ended.size(), 1u);
}

TEST_F(SoundManagerTest, EveryVariantIsHeardOverManyPlays) {
    // A fixed seed makes the picks the same on each run, so 60 plays cannot miss a variant by bad
    // luck on one run and not another.
    Quarvel::QVRandom::Instance().Seed(3);
    std::set<std::string> heard;
    for (int i = 0; i < 60; ++i) heard.insert(Clip(sounds().PlaySound("three")));
    EXPECT_EQ(heard, (std::set<std::string>{"v1.ogg", "v2.ogg", "v3.ogg"}));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Clip(sounds().PlaySound("ding")), "ding.ogg");
    EXPECT_EQ(loads["v1.ogg"], 1);  // a clip loads once and stays with its record
}

TEST_F(SoundManagerTest, SpokenVariantsFollowTheLocaleAndAMissingOneEndsAtOnce) {
    auto& localization = Quarvel::Language::Localization::Instance();
    EXPECT_EQ(Clip(sounds().PlaySound("line")), "line_en.ogg");
    localization.LoadLocale(1);
    EXPECT_EQ(Clip(sounds().PlaySound("line")), "line_fr.ogg");
    localization.LoadLocale(2);
    const Sound* line = sounds().GetSound("line");
    // Without an argument the lookup follows the current locale, and locale 2 has no variant of
    // this sound.
    EXPECT_EQ(line->GetReference(), nullptr);
    EXPECT_EQ(line->AudioClip(), nullptr);
    EXPECT_EQ(line->GetReference("variant_2")->localeId, 1);  // by name in any locale
    // A lookup by id ignores the locale as well: this variant belongs to locale 0 while locale 2
    // is loaded.
    EXPECT_EQ(line->GetReference(1)->name, "variant_1");

    int ended = 0;
    // Any other pointer, null included, would add 100, so the single check below covers both the
    // number of calls and the record passed.
    EXPECT_EQ(sounds().PlaySound("line", 0, false, [&](const Sound* s) { ended += s == line ? 1 : 100; }),
              nullptr);
    EXPECT_EQ(ended, 1);  // nothing to hear, so the chain goes on at once
    EXPECT_TRUE(
        log.Has(LogLevel::Error, "SoundInstance failed to play a sound because there is no valid Clip!"));
    EXPECT_EQ(sounds().ActiveSounds().size(), 2u);  // only the two lines heard before
}

TEST_F(SoundManagerTest, PlayTakesTheLastMatchAndGetTheFirst) {
    EXPECT_EQ(Clip(sounds().PlaySound("dup")), "dup_second.ogg");
    EXPECT_EQ(Clip(sounds().PlaySound(4)), "dup_second.ogg");
    // With repeated names, the record found here is not the one PlaySound plays. Code that looks a
    // sound up and then plays it by name can end up with two different records.
    EXPECT_EQ(sounds().GetSound("dup")->sounds[0].clipPath, "Resources/audio/dup_first.ogg");
    EXPECT_EQ(sounds().GetSound(4), sounds().GetSound("dup"));
    EXPECT_EQ(sounds().GetSound("nothing"), nullptr);
}

TEST_F(SoundManagerTest, UnknownSoundsAndUnplayableClipsReportTheirEndAtOnce) {
    struct Case {
        std::function<std::shared_ptr<SoundInstance>(SoundManager::SoundCallback)> play;
        // Tells whether the callback gets a record or null. An unknown name or id has no record to
        // report, while a clip that fails still belongs to one.
        bool expectSound;
        const char* logged;
    };
    const Case cases[] = {
        {[&](auto cb) { return sounds().PlaySound("nothing", 0, false, cb); }, false,
         "Failed to Play Sound 'nothing' Because it doesn't exist in the sound list!"},
        {[&](auto cb) { return sounds().PlaySound(99, 0, false, cb); }, false,
         "Failed to Play Sound '99' Because it doesn't exist in the sound list!"},
        {[&](auto cb) { return sounds().PlaySound("broken", 0, false, cb); }, true,
         "Failed to Sound, path was invalid!"},
        {[&](auto cb) { return sounds().PlaySound("gone", 0, false, cb); }, true, "could not be loaded"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the count of one message below belongs to this case alone.
        log.Clear();
        int calls = 0;
        const Sound* reported = nullptr;
        EXPECT_EQ(c.play([&](const Sound* s) {
            ++calls;
            reported = s;
        }),
                  nullptr)
            << c.logged;
        // Exactly one call matters to chained sounds: none would stall the chain, and two would
        // run its next step twice.
        EXPECT_EQ(calls, 1) << c.logged;
        EXPECT_EQ(reported != nullptr, c.expectSound) << c.logged;
        EXPECT_EQ(log.Count(c.logged), 1) << c.logged;
        EXPECT_TRUE(sounds().ActiveSounds().empty());
    }
}

TEST_F(SoundManagerTest, WithoutAListenerNothingStartsAndTheEndIsReported) {
    // Playing without a position depends on the listener, so taking it away makes even a good
    // sound fail to start.
    sounds().SetListener(std::nullopt);
    int calls = 0;
    EXPECT_EQ(sounds().PlaySound("ding", 0, false, [&](const Sound*) { ++calls; }), nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(
        log.Has(LogLevel::Error, "Scene is missing a Main Camera (fine) and an Audio Listener (not fine)"));
    // A position given by the caller needs no listener.
    auto placed = sounds().PlaySound("ding", Quarvel::Vector3{1, 2, 3});
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->Position(), (Quarvel::Vector3{1, 2, 3}));
    EXPECT_EQ(placed->Source().X(), 1.0f);
}

TEST_F(SoundManagerTest, ALoopRestartsWithoutReportingUntilKilled) {
    int calls = 0;
    auto looping = sounds().PlaySound("loop", 0, true, [&](const Sound*) { ++calls; });
    Frames(sounds(), 1000);
    EXPECT_TRUE(looping->Source().IsPlaying());  // restarted when the clip ran out
    // 3500 ms in all puts the 1.0 s clip in the middle of its fourth round.
    Frames(sounds(), 2500);
    EXPECT_TRUE(looping->Source().IsPlaying());
    EXPECT_EQ(calls, 0);
    looping->Kill();
    // The kill takes effect at once, with no frame run in between.
    EXPECT_TRUE(sounds().ActiveSounds().empty());
    EXPECT_FALSE(looping->Source().IsPlaying());
    Frames(sounds(), 2000);
    EXPECT_EQ(calls, 0);
}

TEST_F(SoundManagerTest, TheVolumeIsTakenWhenASoundStarts) {
    sounds().SetVolume(0.8f);
    auto first = sounds().PlaySound("ding");  // relative volume 0.5
    // 0.8 sound volume × 0.5 relative volume = 0.4.
    EXPECT_FLOAT_EQ(first->targetVolume, 0.4f);
    EXPECT_FLOAT_EQ(first->Source().Volume(), 0.4f);
    sounds().SetVolume(0.2f);
    // The running sound keeps its level; the new volume reaches sounds started after the change,
    // as the next line shows with 0.2 × 0.5 = 0.1.
    EXPECT_FLOAT_EQ(first->Source().Volume(), 0.4f);
    EXPECT_FLOAT_EQ(sounds().PlaySound("ding")->Source().Volume(), 0.1f);
    EXPECT_FLOAT_EQ(sounds().PlaySound("three")->Source().Volume(), 0.2f);
    // A lone variant still follows the sound volume.
    EXPECT_FLOAT_EQ(sounds().PlaySound(sounds().GetSound("ding")->sounds[0])->Source().Volume(), 0.2f);
}

TEST_F(SoundManagerTest, ADelayedSoundStartsLaterThroughTheMainThreadQueue) {
    int calls = 0;
    auto delayed = sounds().PlaySound("ding", 0.5f, false, [&](const Sound*) { ++calls; });
    // The instance comes back at once though nothing plays yet, so the caller can still kill it
    // during the delay.
    ASSERT_NE(delayed, nullptr);
    EXPECT_TRUE(log.Has(LogLevel::Info, "Delaying Sound for 500 ms"));
    EXPECT_TRUE(delayed->Waiting());
    time->Advance(std::chrono::milliseconds(499));
    // Draining one millisecond early shows that no start has been queued yet.
    Platform::MainThreadQueue::Instance().Drain();
    EXPECT_FALSE(delayed->started);
    time->Advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(delayed->started);  // the timer handed the start to the queue; the frame runs it
    Platform::MainThreadQueue::Instance().Drain();
    EXPECT_TRUE(delayed->started);
    EXPECT_TRUE(delayed->Source().IsPlaying());
    // The clip's full second counts from the delayed start, not from the request.
    Frames(sounds(), 1000);
    EXPECT_EQ(calls, 1);
}

TEST_F(SoundManagerTest, AKilledDelayedSoundNeverStarts) {
    int calls = 0;
    auto delayed = sounds().PlaySound("ding", 0.25f, false, [&](const Sound*) { ++calls; });
    delayed->Kill();
    // The kill cancels the timer itself, so no start is left to reach the queue later.
    EXPECT_EQ(time->ActiveTimers(), 0u);
    Frames(sounds(), 2000);
    EXPECT_FALSE(delayed->started);
    EXPECT_EQ(calls, 0);
}

TEST_F(SoundManagerTest, StopAllSilencesOrKillsOnlyWhatPlays) {
    int calls = 0;
    auto counted = [&](const Sound*) { ++calls; };
    auto a = sounds().PlaySound("ding", 0, false, counted);
    auto b = sounds().PlaySound("loop", 0, true, counted);
    auto waiting = sounds().PlaySound("ding", 0.25f, false, counted);
    sounds().StopAll(false);
    EXPECT_FALSE(a->started);
    EXPECT_FALSE(b->Source().IsPlaying());
    EXPECT_EQ(sounds().ActiveSounds().size(), 3u);  // stopped sounds stay until killed
    // Passes the 250 ms delay, so the waiting sound has started and has played for about 250 ms of
    // its second.
    Frames(sounds(), 500);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(waiting->started);  // it was not playing when StopAll came

    a->Resume(false, 0);  // starts over at the level it started with
    EXPECT_FLOAT_EQ(a->Source().Volume(), 0.5f);
    // Kills the two sounds now playing, the resumed one and the formerly delayed one; the checks
    // below show that neither reports an end.
    sounds().StopAll(true);
    EXPECT_EQ(sounds().ActiveSounds().size(), 1u);  // the stopped loop is not playing, so it stays
    Frames(sounds(), 2000);
    EXPECT_EQ(calls, 0);
}

TEST_F(SoundManagerTest, AFadingStopLowersTheVolumeAndIsNeverReportedAsAnEnd) {
    int calls = 0;
    auto instance = sounds().PlaySound("ding", 0, false, [&](const Sound*) { ++calls; });
    Frames(sounds(), 600);
    // The clip has 400 ms left while the fade takes 1000 ms, so the natural end falls inside the
    // fade and must not reach the callback.
    instance->Stop(true, 1.0f);
    Frames(sounds(), 500);
    // Halfway through the fade the level is half of the starting 0.5. The tolerance allows for the
    // fade moving in frame steps.
    EXPECT_NEAR(instance->Source().Volume(), 0.25f, 0.01f);
    Frames(sounds(), 500);  // the clip ran out during the fade
    EXPECT_FALSE(instance->started);
    EXPECT_EQ(calls, 0);
    // A stop ends playback but does not destroy the instance; that takes a kill or a natural end.
    EXPECT_FALSE(instance->Destroyed());
}

TEST_F(SoundManagerTest, RecordsOutsideTheTablePlayFromACopy) {
    int calls = 0;
    const Sound* reported = nullptr;
    std::shared_ptr<SoundInstance> instance;
    {
        // This copy dies at the closing brace while its sound still has a second to run, so the
        // pointer reported later cannot be to it. The name check shows that the changed record was
        // the one carried along.
        Sound hover = *sounds().GetSound("ding");
        hover.name = "hover";
        instance = hover.Play(0, false, [&](const Sound* s) {
            ++calls;
            reported = s;
        });
    }  // the button that owned the record is gone
    Frames(sounds(), 1000);
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(reported->name, "hover");

    const SoundReference* variant = nullptr;
    sounds().GetSound("three")->sounds[1].Play(0, false, [&](const SoundReference* r) { variant = r; });
    Frames(sounds(), 200);
    // A variant from the table is reported by its own address, unlike the copied record above.
    EXPECT_EQ(variant, &sounds().GetSound("three")->sounds[1]);
}

// Does without the fixture, whose SetUp would write a sound table; the asset folder, log and
// backend are therefore set up by hand.
TEST(SoundManagerWithoutTable, AMissingTableMeansEveryNameIsMissing) {
    Testing::TempAssets assets;
    Testing::LogCapture log;
    Platform::AudioBackend::Set(std::make_shared<Platform::SilentAudioBackend>());
    auto& sounds = SoundManager::Instance();
    EXPECT_TRUE(sounds.Database().sounds.empty());
    int calls = 0;
    // The callback must get null, which adds 1; a record would add 100.
    EXPECT_EQ(sounds.PlaySound("ui_click", 0, false, [&](const Sound* s) { calls += s ? 100 : 1; }), nullptr);
    EXPECT_EQ(calls, 1);
}

}  // namespace
