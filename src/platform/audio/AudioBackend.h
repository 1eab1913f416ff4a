// AudioBackend: what plays sound on this device. The first use starts opening the real device
// (SDL_mixer, falling back to SDL's dummy driver, then to silence) on a thread of its own; what is
// asked of it meanwhile waits for it (DeferredAudioBackend). Tests install a silent backend on the
// fake clock instead.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

#include <memory>
#include <string>

namespace Platform {

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;

    // Decodes a sound file. None when it is missing or cannot be decoded (logged).
    virtual std::shared_ptr<AudioClip> LoadClip(const std::string& path) = 0;
    virtual std::unique_ptr<AudioSource> CreateSource(bool positional) = 0;
    // "sdl:<driver>" or "silent", for logs.
    virtual std::string Name() const = 0;

    // Main thread only.
    static AudioBackend& Instance();
    // Replaces the process-wide backend (tests, or a shell that opens audio itself). Sources made by
    // the previous backend must be gone first.
    static void Set(std::shared_ptr<AudioBackend> backend);
    // Waits until a device still opening has opened, so the process never ends beneath it.
    static void FinishOpening();
};

}  // namespace Platform
