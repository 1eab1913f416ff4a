// SdlAudioBackend: clips as SDL_mixer chunks, each playing source on a mixer channel of its own, so
// any number of sounds (and two songs in a cross-fade) overlap. The device is paused while nothing
// can be heard (nothing plays, or only loops at no volume, such as a muted song), so its thread
// mixes nothing on a quiet screen; the next sound or volume resumes it.
#pragma once

#include "platform/audio/AudioBackend.h"

namespace Platform {

class SdlAudioBackend final : public AudioBackend {
  public:
    // Opens the audio device. When that fails it retries with SDL's dummy driver (which keeps real
    // time without a device); when that fails too, the result is a SilentAudioBackend.
    static std::shared_ptr<AudioBackend> Open();
    // Open() for a thread that is not SDL's own: SDL's per-thread data (its error text) is freed
    // before the thread ends.
    static std::shared_ptr<AudioBackend> OpenOnWorker();

    ~SdlAudioBackend() override;

    std::shared_ptr<AudioClip> LoadClip(const std::string& path) override;
    std::unique_ptr<AudioSource> CreateSource(bool positional) override;
    std::string Name() const override;
    // Whether the device is mixing now (false: paused while nothing can be heard).
    bool DeviceRunning() const;

  private:
    SdlAudioBackend() = default;
};

}  // namespace Platform
