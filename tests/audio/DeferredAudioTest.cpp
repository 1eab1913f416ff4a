// The audio device opened off the main thread: what is asked before it opens waits for it, starts
// when it opens (or is dropped when it waited too long), and clips loaded early still play on the
// real device.
#include "platform/audio/DeferredAudioBackend.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Paths.h"
#include "support/FakeTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>

namespace {

using namespace std::chrono_literals;
using Platform::DeferredAudioBackend;

class DeferredAudio : public ::testing::Test {
  protected:
    void SetUp() override {
        Platform::MainThreadQueue::Instance().Drain();
        backend = DeferredAudioBackend::Start([this] {
            gate.get_future().wait();
            return std::shared_ptr<Platform::AudioBackend>(std::make_shared<Platform::SilentAudioBackend>(
                [](const std::string&) -> std::optional<double> { return 2.0; }));
        });
    }
    void TearDown() override {
        Open();
        backend.reset();
    }
    // Lets the device open and runs the main thread's queue, which adopts it.
    void Open() {
        if (!opened) gate.set_value();
        opened = true;
        backend->WaitOpened();
        Platform::MainThreadQueue::Instance().Drain();
    }
    std::unique_ptr<Platform::AudioSource> Playing(const std::shared_ptr<Platform::AudioClip>& clip) {
        auto source = backend->CreateSource(false);
        source->SetEndedCallback([this] { ++ends; });
        source->SetClip(clip);
        source->SetVolume(0.5f);
        source->Play();
        return source;
    }

    std::shared_ptr<Testing::FakeTime> time = Testing::FakeTime::Install();
    std::promise<void> gate;
    bool opened = false;
    std::shared_ptr<DeferredAudioBackend> backend;
    std::atomic<int> ends{0};
};

TEST_F(DeferredAudio, APlayAskedBeforeTheDeviceOpensStartsWhenItOpens) {
    const std::string ding = Platform::Paths::Asset("audio/sfx/ding.ogg");
    EXPECT_EQ(backend->Name(), "opening");
    EXPECT_EQ(backend->LoadClip(Platform::Paths::Asset("audio/none.ogg")), nullptr) << "a missing file";
    auto clip = backend->LoadClip(ding);
    ASSERT_NE(clip, nullptr);
    auto source = Playing(clip);
    EXPECT_TRUE(source->IsPlaying()) << "waiting for the device counts as playing";
    auto paused = Playing(clip);
    paused->Pause();
    EXPECT_FALSE(paused->IsPlaying());
    auto stopped = Playing(clip);
    stopped->Stop();

    time->Advance(300ms);
    Open();
    EXPECT_EQ(backend->Name(), "silent");
    EXPECT_DOUBLE_EQ(clip->Duration(), 2.0) << "the clip took on the decoded one's length";
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->Volume(), 0.5f);
    EXPECT_FALSE(paused->IsPlaying());
    paused->Resume();
    EXPECT_TRUE(paused->IsPlaying());
    paused->Stop();
    EXPECT_FALSE(stopped->IsPlaying());

    // The clip's two seconds run from the moment the device opened.
    time->Advance(1900ms);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(ends, 0);
    time->Advance(200ms);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(ends, 1);

    // What comes after the device opened is the real thing, and an early clip plays on it too.
    auto later = Playing(clip);
    EXPECT_TRUE(later->IsPlaying());
    auto fresh = backend->LoadClip(ding);
    EXPECT_DOUBLE_EQ(fresh->Duration(), 2.0);
}

TEST_F(DeferredAudio, APlayThatWaitedTooLongForTheDeviceIsDroppedAndReportedEnded) {
    auto clip = backend->LoadClip(Platform::Paths::Asset("audio/sfx/ding.ogg"));
    auto stale = Playing(clip);
    time->Advance(1500ms);
    auto recent = Playing(clip);
    Open();
    EXPECT_FALSE(stale->IsPlaying());
    EXPECT_TRUE(recent->IsPlaying());
    EXPECT_EQ(ends, 1);
}

TEST_F(DeferredAudio, ASourceGoneBeforeTheDeviceOpensIsForgotten) {
    auto clip = backend->LoadClip(Platform::Paths::Asset("audio/sfx/ding.ogg"));
    Playing(clip).reset();
    Open();
    auto source = Playing(clip);
    EXPECT_TRUE(source->IsPlaying());
}

// On SDL's dummy driver, which keeps real time: a clip loaded while the device was still opening
// plays to its end on a source made before and on one made after.
TEST(DeferredSdlAudio, AClipLoadedBeforeTheDeviceOpenedPlaysOnTheRealDevice) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::promise<void> gate;
    auto backend = DeferredAudioBackend::Start([&gate] {
        gate.get_future().wait();
        return Platform::SdlAudioBackend::OpenOnWorker();
    });
    auto clip = backend->LoadClip(Platform::Paths::Asset("audio/sfx/ding.ogg"));
    ASSERT_NE(clip, nullptr);
    std::mutex lock;
    std::condition_variable changed;
    int ends = 0;
    const auto counted = [&] {
        std::lock_guard guard(lock);
        ++ends;
        changed.notify_all();
    };
    auto early = backend->CreateSource(false);
    early->SetEndedCallback(counted);
    early->SetClip(clip);
    early->Play();
    gate.set_value();
    backend->WaitOpened();
    Platform::MainThreadQueue::Instance().Drain();
    ASSERT_EQ(backend->Name(), "sdl:dummy");
    EXPECT_GT(clip->Duration(), 0.05);
    EXPECT_TRUE(early->IsPlaying());
    auto late = backend->CreateSource(false);
    late->SetEndedCallback(counted);
    late->SetClip(clip);
    late->Play();
    EXPECT_TRUE(late->IsPlaying());
    std::unique_lock guard(lock);
    EXPECT_TRUE(changed.wait_for(guard, 10s, [&] { return ends == 2; })) << "both played to their end";
}

}  // namespace
