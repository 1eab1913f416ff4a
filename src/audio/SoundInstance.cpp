// SoundInstance: the life of one playing sound.
#include "audio/SoundInstance.h"

#include "audio/SoundManager.h"
#include "platform/audio/AudioBackend.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"

#include <chrono>
#include <cmath>

namespace Quarvel::Audio::Sounds {

SoundInstance::SoundInstance(const Vector3& at)
    : position(at), source(Platform::AudioBackend::Instance().CreateSource(true)) {
    source->SetPosition(at.x, at.y, at.z);
}

void SoundInstance::Play(bool shouldLoop, bool withFade, float fadeTime) {
    if (destroyed) return;
    if (delay <= 0) {
        Begin(shouldLoop, withFade, fadeTime);
        return;
    }
    Platform::Log::Info("Delaying Sound for {} ms", delay * 1000);
    // The wait runs on a timer thread; the start comes back through the main-thread queue, and only
    // if the instance is still alive by then.
    std::weak_ptr<SoundInstance> weak = weak_from_this();
    const auto wait = std::chrono::milliseconds(std::llround(delay * 1000.0));
    delayTimer = Platform::Time::Instance().StartOnce(wait, [weak, shouldLoop, withFade, fadeTime] {
        Platform::MainThreadQueue::Instance().Post([weak, shouldLoop, withFade, fadeTime] {
            if (auto self = weak.lock(); self && !self->destroyed)
                self->Begin(shouldLoop, withFade, fadeTime);
        });
    });
}

void SoundInstance::Begin(bool shouldLoop, bool withFade, float fadeTime) {
    delayTimer.reset();
    auto clip = sound ? sound->Clip() : nullptr;
    if (!clip) {
        Platform::Log::Error("SoundInstance failed to play a sound because there is no valid Clip!");
        // Callers chain on the end of a sound: one that cannot play ends at once instead of never.
        ReportEnd();
        return;
    }
    source->SetClip(std::move(clip));
    source->SetLoop(false);  // a loop restarts from Update, so its restarts stay visible here
    if (withFade && fadeTime > 0) {
        source->SetVolume(0);
        fade.Start(0, targetVolume, fadeTime);
    } else {
        source->SetVolume(targetVolume);
    }
    source->Play();
    started = true;
    loop = shouldLoop;
}

void SoundInstance::Stop(bool withFade, float fadeTime) {
    if (destroyed) return;
    if (withFade && fadeTime > 0 && started) {
        stopping = true;
        fade.Start(source->Volume(), 0, fadeTime);
        return;
    }
    fade.Cancel();
    stopping = false;
    source->Stop();
    started = false;
}

void SoundInstance::Resume(bool, float) {
    if (destroyed) return;
    fade.Cancel();
    stopping = false;
    started = true;
    // A faded-out stop left the source at 0: it comes back at the level it started with.
    source->SetVolume(targetVolume);
    source->Play();
}

void SoundInstance::Kill() {
    if (destroyed) return;
    auto self = shared_from_this();  // the manager's list may hold the last reference
    destroyed = true;
    delayTimer.reset();
    fade.Cancel();
    source->Stop();
    SoundManager::Instance().Remove(*this);
}

void SoundInstance::Update(double deltaSeconds) {
    if (destroyed) return;
    auto self = shared_from_this();
    if (fade.Active()) {
        source->SetVolume(fade.Step(deltaSeconds));
        if (!fade.Active() && stopping) {
            stopping = false;
            source->Stop();
            started = false;
        }
    }
    // A sound fading out to a stop is not reported even if its clip runs out during the fade.
    if (!started || stopping || source->IsPlaying()) return;
    if (loop) {
        source->Play();
        return;
    }
    Platform::Log::Info("Sound finished playing!");
    ReportEnd();
}

void SoundInstance::ReportEnd() {
    auto self = shared_from_this();
    started = false;
    if (onDone) {
        auto done = onDone;
        done(sound);
    }
    Kill();
}

const Sound* SoundInstance::Adopt(const Sound& record) {
    ownSound = std::make_unique<Sound>(record);
    return ownSound.get();
}

const SoundReference* SoundInstance::Adopt(const SoundReference& record) {
    ownReference = std::make_unique<SoundReference>(record);
    return ownReference.get();
}

}  // namespace Quarvel::Audio::Sounds
