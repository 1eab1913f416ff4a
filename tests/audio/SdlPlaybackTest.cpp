// Tests of real playback: generated clips through SDL_mixer on SDL's dummy driver, which keeps real
// time without a sound device, so clip ends come when the clip's audio has been played.
#include "audio/SoundManager.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Paths.h"
#include "platform/core/Time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Plays audio files through the SDL backend and measures on the steady clock when their ends are
// reported. The backend tests get the ended callback on another thread, so they keep its result
// under a mutex and wait on a condition variable. The last test goes through the sound manager
// instead and runs a frame loop of its own, because an end reaches the caller there only while the
// main-thread queue is drained and the manager updated.
double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The driver must be chosen before the device is opened, since SDL reads this variable when its
// audio starts. The last argument overwrites a value already set in the environment.
std::shared_ptr<Platform::AudioBackend> OpenDummyDevice() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return Platform::SdlAudioBackend::Open();
}

TEST(SdlPlayback, AClipEndsAfterItsDurationAndStopIsNotAnEnd) {
    auto backend = OpenDummyDevice();
    ASSERT_EQ(backend->Name(), "sdl:dummy");
    auto clip = backend->LoadClip(Platform::Paths::Asset("audio/voice/en/game_intro.ogg"));
    ASSERT_NE(clip, nullptr);
    EXPECT_GT(clip->Duration(), 1.5);
    EXPECT_LT(clip->Duration(), 4.0);
    EXPECT_EQ(backend->LoadClip(Platform::Paths::Asset("audio/none.ogg")), nullptr);

    std::mutex lock;
    std::condition_variable changed;
    int ends = 0;
    auto source = backend->CreateSource(false);
    source->SetEndedCallback([&] {
        std::lock_guard guard(lock);
        ++ends;
        changed.notify_all();
    });
    source->SetClip(clip);
    source->SetVolume(0.5f);

    // A stop is not an end.
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    // Were this stop reported as an end, ends would already be 1, the wait below would return at
    // once and the elapsed time would be far too short.
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());

    const auto start = Clock::now();
    source->Play();
    std::unique_lock guard(lock);
    // The predicate is checked before sleeping, so an end that came before the lock was taken is
    // not missed. Ten seconds is just an upper bound for a clip known to last under four.
    ASSERT_TRUE(changed.wait_for(guard, 10s, [&] { return ends > 0; }));
    const double elapsed = SecondsSince(start);
    guard.unlock();
    EXPECT_NEAR(elapsed, clip->Duration(), 0.3);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(ends, 1);
}

TEST(SdlPlayback, PauseResumeAndManySourcesAtOnce) {
    auto backend = OpenDummyDevice();
    auto clip = backend->LoadClip(Platform::Paths::Asset("audio/sfx/ding.ogg"));
    ASSERT_NE(clip, nullptr);
    std::vector<std::unique_ptr<Platform::AudioSource>> voices;
    // Playback runs in real time, so the clip must outlast this loop for the first voices to be
    // still playing when they are checked.
    for (int i = 0; i < 40; ++i) {  // more than the mixer's first channels
        voices.push_back(backend->CreateSource(true));
        voices.back()->SetClip(clip);
        voices.back()->Play();
    }
    for (const auto& voice : voices) EXPECT_TRUE(voice->IsPlaying());
    voices[0]->Pause();
    EXPECT_FALSE(voices[0]->IsPlaying());
    voices[0]->Resume();
    EXPECT_TRUE(voices[0]->IsPlaying());
    voices.clear();  // destroying playing sources frees their channels
}

TEST(SdlPlayback, TheDeviceRestsWhileNothingCanBeHeard) {
    auto opened = OpenDummyDevice();
    // DeviceRunning is reached through the SDL type, not the general interface. The pointer owns
    // nothing; opened keeps the backend alive.
    auto* backend = dynamic_cast<Platform::SdlAudioBackend*>(opened.get());
    ASSERT_NE(backend, nullptr);
    auto ding = backend->LoadClip(Platform::Paths::Asset("audio/sfx/ding.ogg"));
    ASSERT_NE(ding, nullptr);
    auto music = backend->CreateSource(false);
    music->SetClip(ding);
    music->SetLoop(true);
    music->SetVolume(0);
    auto effect = backend->CreateSource(false);
    effect->SetClip(ding);

    struct Step {
        const char* what;
        std::function<void()> change;
        bool running;
    };
    // The steps build on each other: each starts from the state the one before left, so they can't
    // be reordered or dropped alone. A muted loop never ends and lets the device rest, but a muted
    // one-off sound needs the device running to reach its end. When that sound is paused or
    // stopped, the device rests again because the song is still looping at volume 0.
    const Step steps[] = {
        {"nothing plays yet", [] {}, false},
        {"a muted song loops", [&] { music->Play(); }, false},
        {"it is turned up", [&] { music->SetVolume(0.4f); }, true},
        {"and down again", [&] { music->SetVolume(0); }, false},
        {"a muted one-off sound still has to end",
         [&] {
             effect->SetVolume(0);
             effect->Play();
         },
         true},
        {"it is paused", [&] { effect->Pause(); }, false},
        {"and resumed", [&] { effect->Resume(); }, true},
        {"and stopped", [&] { effect->Stop(); }, false},
        {"the song loud again", [&] { music->SetVolume(1); }, true},
        {"and stopped", [&] { music->Stop(); }, false},
        {"a sound plays",
         [&] {
             effect->SetVolume(1);
             effect->Play();
         },
         true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(backend->DeviceRunning(), step.running);
    }
    // The sound plays to its end: the device rests once the main thread hears of it, and the end is
    // reported as ever.
    std::mutex lock;
    std::condition_variable changed;
    bool ended = false;
    // The sound started by the last step is already playing, and the callback catches its end.
    effect->SetEndedCallback([&] {
        std::lock_guard guard(lock);
        ended = true;
        changed.notify_all();
    });
    {
        std::unique_lock guard(lock);
        ASSERT_TRUE(changed.wait_for(guard, 10s, [&] { return ended; }));
    }
    // The end was reported from another thread; the device is put to rest by work waiting in this
    // queue, so checking before the drain could still find it running.
    Platform::MainThreadQueue::Instance().Drain();
    EXPECT_FALSE(backend->DeviceRunning());
}

// The sound manager on the real device, with a frame loop paced by a real periodic timer: the end
// report reaches the callback about when the spoken line has been heard.
TEST(SdlPlayback, TheSoundManagerReportsAnEndCloseToTheClipsDuration) {
    // Installed before the manager is first used here, so that its sounds load and play on the
    // dummy device.
    Platform::AudioBackend::Set(OpenDummyDevice());
    auto& sounds = Quarvel::Audio::Sounds::SoundManager::Instance();
    const auto* intro = sounds.GetSound("game_intro");
    ASSERT_NE(intro, nullptr);
    const auto clip = intro->GetReference()->Clip();
    ASSERT_NE(clip, nullptr);

    std::mutex lock;
    std::condition_variable frame;
    int frames = 0;
    // The tick only counts and wakes the loop; the manager itself is updated on the test's own
    // thread.
    auto timer = Platform::Time::Instance().StartPeriodic(10ms, [&] {
        std::lock_guard guard(lock);
        ++frames;
        frame.notify_all();
    });

    bool ended = false;
    double reportedAfter = 0;
    const auto start = Clock::now();
    sounds.PlaySound("game_intro", 0, false, [&](const Quarvel::Audio::Sounds::Sound* sound) {
        EXPECT_EQ(sound, intro);
        ended = true;
        reportedAfter = SecondsSince(start);
    });
    int seen = 0;
    auto last = Clock::now();
    while (!ended && SecondsSince(start) < 10) {
        std::unique_lock guard(lock);
        // Waits for a change in the count, not for one tick, so ticks missed during slow work
        // merge: going from 5 to 8 gives one update.
        frame.wait(guard, [&] { return frames != seen; });
        seen = frames;
        // Released before the frame's work so that the timer can go on counting meanwhile.
        guard.unlock();
        const auto now = Clock::now();
        Platform::MainThreadQueue::Instance().Drain();
        // Passes the time really elapsed instead of a fixed 10 ms, so merged or late ticks don't
        // slow the manager's clock.
        sounds.Update(std::chrono::duration<double>(now - last).count());
        last = now;
    }
    timer->Stop();
    ASSERT_TRUE(ended);
    // The margin has to cover the device's buffering and the wait of up to a frame before the
    // report is handled.
    EXPECT_NEAR(reportedAfter, clip->Duration(), 0.3);
    EXPECT_TRUE(sounds.ActiveSounds().empty());
}

}  // namespace
