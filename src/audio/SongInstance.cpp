// SongInstance: the life of one playing song.
#include "audio/SongInstance.h"

#include "audio/MusicManager.h"
#include "platform/audio/AudioBackend.h"
#include "platform/core/Log.h"

namespace Quarvel::Audio::Music {

SongInstance::SongInstance(const Song& played)
    : song(&played), source(Platform::AudioBackend::Instance().CreateSource(false)) {}

void SongInstance::Play(bool withFade, float fadeTime) {
    if (destroyed) return;
    source->SetClip(song->Clip());
    source->Play();
    if (withFade && fadeTime > 0) {
        source->SetVolume(0);
        fade.Start(0, targetVolume, fadeTime);
    } else {
        source->SetVolume(targetVolume);
    }
    started = true;
}

void SongInstance::Stop(bool withFade, float fadeTime, bool kill) {
    if (destroyed) return;
    if (withFade && fadeTime > 0) {
        stopping = true;
        killWhenStopped = kill;
        fade.Start(source->Volume(), 0, fadeTime);
        return;
    }
    if (kill) {
        Kill();
        return;
    }
    fade.Cancel();
    stopping = false;
    source->Stop();
    started = false;
}

void SongInstance::Resume(bool, float) {
    if (destroyed) return;
    fade.Cancel();
    stopping = false;
    killWhenStopped = false;
    started = true;
    // A faded-out stop left the source at 0: it comes back at the level it started with.
    source->SetVolume(targetVolume);
    source->Play();
}

void SongInstance::Kill() {
    if (destroyed) return;
    auto self = shared_from_this();  // the manager's list may hold the last reference
    destroyed = true;
    fade.Cancel();
    source->Stop();
    MusicManager::Instance().Remove(*this);
}

void SongInstance::SetVolume(float volume) {
    if (destroyed) return;
    if (fade.Active() && !stopping) fade.Retarget(volume);
    source->SetVolume(volume);
}

void SongInstance::Update(double deltaSeconds) {
    if (destroyed) return;
    auto self = shared_from_this();
    if (fade.Active()) {
        source->SetVolume(fade.Step(deltaSeconds));
        if (!fade.Active() && stopping) {
            stopping = false;
            if (killWhenStopped) {
                Kill();
                return;
            }
            source->Stop();
            started = false;
        }
    }
    // A song fading out to a stop never counts as ended, even if its clip runs out during the fade:
    // no next song may follow music that was asked to stop.
    if (!started || stopping || source->IsPlaying()) return;
    Platform::Log::Info("Music finished playing!");
    started = false;
    if (onDone) {
        auto done = onDone;
        done(song);
    }
    Kill();
}

}  // namespace Quarvel::Audio::Music
