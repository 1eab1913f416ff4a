// AudioSource: one voice that plays a clip at a volume, once or looping, and can be stopped, paused
// and resumed. Everything but the ended callback is used from the main thread.
#pragma once

#include "platform/audio/AudioClip.h"

#include <functional>
#include <memory>
#include <mutex>

namespace Platform {

class AudioSource {
  public:
    explicit AudioSource(bool positional) : positional(positional) {}
    virtual ~AudioSource() = default;
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    // Changing the clip stops what is playing.
    void SetClip(std::shared_ptr<AudioClip> clip);
    const std::shared_ptr<AudioClip>& Clip() const { return clip; }

    // 0..1; values outside are clamped.
    void SetVolume(float value);
    float Volume() const { return volume; }

    // Takes effect at the next Play.
    void SetLoop(bool value) { loop = value; }
    bool Loop() const { return loop; }

    // Where a positional source sits in the world. The listener is the screen: positions are kept
    // for the game's use and do not pan or attenuate.
    void SetPosition(float x, float y, float z);
    bool Positional() const { return positional; }
    float X() const { return x; }
    float Y() const { return y; }
    float Z() const { return z; }

    // Starts the clip from its beginning (restarting it if it plays). Without a clip nothing plays.
    virtual void Play() = 0;
    virtual void Stop() = 0;
    // Pause holds the position; Resume continues from it. A paused source is not playing.
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual bool IsPlaying() const = 0;

    // Called when a clip plays to its end (not on Stop), on the audio thread or a timer thread. Keep
    // it short, never call back into an audio source from it, and hand real work to the main thread.
    void SetEndedCallback(std::function<void()> callback);

  protected:
    virtual void ApplyVolume() = 0;
    void NotifyEnded();

    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;
    bool loop = false;

  private:
    bool positional;
    float x = 0, y = 0, z = 0;
    std::mutex endedLock;  // guards ended, which other threads call
    std::function<void()> ended;
};

}  // namespace Platform
