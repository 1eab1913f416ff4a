// AudioSource: the state every voice shares, whatever plays it.
#include "platform/audio/AudioSource.h"

#include "platform/core/MainThreadQueue.h"

#include <algorithm>

namespace Platform {

void AudioSource::SetClip(std::shared_ptr<AudioClip> value) {
    if (value == clip) return;
    Stop();
    clip = std::move(value);
}

void AudioSource::SetVolume(float value) {
    volume = std::clamp(value, 0.0f, 1.0f);
    ApplyVolume();
}

void AudioSource::SetPosition(float px, float py, float pz) {
    x = px;
    y = py;
    z = pz;
}

void AudioSource::SetEndedCallback(std::function<void()> callback) {
    std::lock_guard guard(endedLock);
    ended = std::move(callback);
}

void AudioSource::NotifyEnded() {
    std::function<void()> callback;
    {
        std::lock_guard guard(endedLock);
        callback = ended;
    }
    if (callback) callback();
    // Whoever waits for the end polls for it in the frame's update: a sleeping loop must look now.
    MainThreadQueue::Instance().Wake();
}

}  // namespace Platform
