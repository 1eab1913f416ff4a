// AudioTestBed: what every audio test stands on: the fake clock, a silent backend whose clips have
// the durations a test gives them, a throw-away asset folder for the tables, and the log.
#pragma once

#include "support/LogCapture.h"
#include "locale/TempAssets.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/MainThreadQueue.h"
#include "support/FakeTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace Testing {

class AudioTestBed : public ::testing::Test {
  protected:
    AudioTestBed() {
        Platform::AudioBackend::Set(std::make_shared<Platform::SilentAudioBackend>(
            [this](const std::string& path) -> std::optional<double> {
                const auto file = std::filesystem::path(path).filename().string();
                ++loads[file];
                auto it = durations.find(file);
                if (it == durations.end()) return std::nullopt;
                return it->second;
            }));
    }

    // Moves the clock, runs what other threads handed to the main thread, then the frame's update.
    template <typename Manager>
    void Frames(Manager& manager, int milliseconds, int step = 100) {
        for (int done = 0; done < milliseconds; done += step) {
            const int now = std::min(step, milliseconds - done);
            time->Advance(std::chrono::milliseconds(now));
            Platform::MainThreadQueue::Instance().Drain();
            manager.Update(now / 1000.0);
        }
    }

    std::shared_ptr<FakeTime> time = FakeTime::Install();
    TempAssets assets;
    LogCapture log;
    std::map<std::string, double> durations;  // clip file name -> seconds; absent files do not load
    std::map<std::string, int> loads;         // clip file name -> load attempts
};

}  // namespace Testing
