// AudioClip: a decoded sound, ready to play on any number of sources, with its duration.
#pragma once

#include <string>

namespace Platform {

class AudioClip {
  public:
    AudioClip(std::string name, double durationSeconds) : name(std::move(name)), duration(durationSeconds) {}
    virtual ~AudioClip() = default;
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Name() const { return name; }
    double Duration() const { return duration; }  // seconds
    // The clip that really holds the samples: itself, or the one a stand-in has taken on (none yet).
    virtual const AudioClip* Playable() const { return this; }

  protected:
    void SetDuration(double seconds) { duration = seconds; }

  private:
    std::string name;
    double duration;
};

}  // namespace Platform
