// SoundInstance: one playing sound: its variant, its volume taken when it started, an optional delay
// before it starts, looping, fades, and the callback that reports its end.
#pragma once

#include "audio/Sound.h"
#include "audio/SoundReference.h"
#include "audio/VolumeFade.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "util/Vector3.h"

#include <functional>
#include <memory>
#include <string>

namespace Quarvel::Audio::Sounds {

class SoundInstance : public std::enable_shared_from_this<SoundInstance> {
  public:
    using DoneCallback = std::function<void(const SoundReference*)>;

    // A positional source at that position.
    explicit SoundInstance(const Vector3& position);

    const SoundReference* sound = nullptr;  // the variant being played; none when none was found
    float targetVolume = 1;
    float delay = 0;  // seconds before it starts
    bool started = false;
    bool loop = false;
    DoneCallback onDone;  // called once when it ends by itself

    // Starts after the delay (waited off the main thread). Without a clip the end is reported at once.
    void Play(bool loop, bool fade, float fadeTime);
    // Silences it (at once or over fadeTime) and keeps it, not started, until it is killed.
    void Stop(bool fade, float fadeTime);
    // Starts the clip again at the volume it started with; there is no fade-in.
    void Resume(bool fade, float fadeTime);
    // Removes it from the manager's live sounds and ends it without reporting.
    void Kill();

    // Called by the manager every frame: fades, restarts of a loop, and the end report.
    void Update(double deltaSeconds);

    bool Destroyed() const { return destroyed; }
    bool Waiting() const { return delayTimer != nullptr; }
    const std::string& Name() const { return name; }
    const Vector3& Position() const { return position; }
    const Platform::AudioSource& Source() const { return *source; }

    // Keeps a copy of a record that the sound table does not own, so the instance never points at a
    // record that went away with its owner; returns the copy.
    const Sound* Adopt(const Sound& record);
    const SoundReference* Adopt(const SoundReference& record);

  private:
    void Begin(bool loop, bool fade, float fadeTime);
    void ReportEnd();

    std::string name = "SoundInstance";
    Vector3 position;
    std::unique_ptr<Platform::AudioSource> source;
    std::unique_ptr<Platform::Timer> delayTimer;
    VolumeFade fade;
    bool stopping = false;  // fading out towards a stop
    bool destroyed = false;
    std::unique_ptr<Sound> ownSound;
    std::unique_ptr<SoundReference> ownReference;
};

}  // namespace Quarvel::Audio::Sounds
