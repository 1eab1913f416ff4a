// SilentAudioBackend: plays nothing, but keeps time like a real device: a source plays for its clip's
// duration on Platform::Time, so completions still come (at once for clips of unknown length). It
// stands in when no audio device opens at all, and on the fake clock it is the tests' backend.
#pragma once

#include "platform/audio/AudioBackend.h"

#include <functional>
#include <optional>

namespace Platform {

class SilentAudioBackend final : public AudioBackend {
  public:
    // The duration of the file at path in seconds, or none when it cannot be loaded.
    using ClipProbe = std::function<std::optional<double>(const std::string& path)>;

    // Without a probe, any existing file loads, with an unknown length (0 s).
    explicit SilentAudioBackend(ClipProbe probe = {});

    std::shared_ptr<AudioClip> LoadClip(const std::string& path) override;
    std::unique_ptr<AudioSource> CreateSource(bool positional) override;
    std::string Name() const override { return "silent"; }

  private:
    ClipProbe probe;
};

}  // namespace Platform
