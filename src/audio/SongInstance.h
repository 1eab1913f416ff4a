// SongInstance: one playing song on a non-positional source, with its fades; it outlives screen and
// scene changes.
#pragma once

#include "audio/Song.h"
#include "audio/VolumeFade.h"
#include "platform/audio/AudioSource.h"

#include <functional>
#include <memory>
#include <string>

namespace Quarvel::Audio::Music {

class SongInstance : public std::enable_shared_from_this<SongInstance> {
  public:
    using DoneCallback = std::function<void(const Song*)>;

    explicit SongInstance(const Song& song);

    const Song* song;
    float targetVolume = 0;
    bool started = false;
    DoneCallback onDone;  // called when the song ends by itself

    // Starts the clip; with fade from 0 up to targetVolume over fadeTime.
    void Play(bool fade, float fadeTime);
    // Silences it, at once or over fadeTime; the instance stays, not started. With kill it is removed
    // once silent.
    void Stop(bool fade, float fadeTime, bool kill = false);
    // Starts the clip again at the level it started with; there is no fade-in.
    void Resume(bool fade, float fadeTime);
    // Removes it from the manager's live songs and ends it without reporting.
    void Kill();
    // Sets the source's volume now (a fade-in under way heads for it instead).
    void SetVolume(float volume);

    // Called by the manager every frame: fades, and the end report.
    void Update(double deltaSeconds);

    bool Destroyed() const { return destroyed; }
    bool Stopping() const { return stopping; }
    const std::string& Name() const { return name; }
    const Platform::AudioSource& Source() const { return *source; }

  private:
    std::string name = "SongInstance";
    std::unique_ptr<Platform::AudioSource> source;
    VolumeFade fade;
    bool stopping = false;  // fading out towards a stop
    bool killWhenStopped = false;
    bool destroyed = false;
};

}  // namespace Quarvel::Audio::Music
