// SilentAudioBackend: sources that keep a clip's time without making a sound.
#include "platform/audio/SilentAudioBackend.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"

#include <chrono>
#include <cmath>
#include <filesystem>

namespace Platform {
namespace {

// Imitates playback by the steady clock: the time played is what was gathered before the last
// pause plus the time since the last start. Play and Resume arm a one-shot timer for the rest of
// the clip, which reports the end; Pause and Stop disarm it, so neither causes a report. A loop
// gets no timer and plays until stopped.
class SilentAudioSource final : public AudioSource {
  public:
    using AudioSource::AudioSource;
    ~SilentAudioSource() override { DisarmEnd(); }

    void Play() override {
        DisarmEnd();
        playing = clip != nullptr;
        paused = false;
        playedBefore = 0;
        startedAt = Now();
        ArmEnd();
    }

    void Stop() override {
        DisarmEnd();
        playing = false;
        paused = false;
    }

    void Pause() override {
        // A clip that has run out is not paused, so its end timer is left alone.
        if (!IsPlaying()) return;
        DisarmEnd();
        playedBefore += Now() - startedAt;
        paused = true;
    }

    void Resume() override {
        if (!playing || !paused) return;
        paused = false;
        startedAt = Now();
        ArmEnd();
    }

    bool IsPlaying() const override {
        if (!playing || paused) return false;
        return loop || Played() < LengthMillis();
    }

  protected:
    void ApplyVolume() override {}

  private:
    static std::int64_t Now() { return Time::Instance().SteadyMillis(); }
    // Valid only while running: during a pause startedAt is out of date, which is why IsPlaying
    // tests paused first.
    std::int64_t Played() const { return playedBefore + (Now() - startedAt); }
    std::int64_t LengthMillis() const {
        return clip ? static_cast<std::int64_t>(std::llround(clip->Duration() * 1000.0)) : 0;
    }

    void ArmEnd() {
        if (!playing || loop) return;
        // A 2.5 s clip paused after 1000 ms has 1500 ms left on Resume. The floor of 0 keeps the
        // delay from going negative.
        const auto remaining = std::max<std::int64_t>(0, LengthMillis() - Played());
        endTimer =
            Time::Instance().StartOnce(std::chrono::milliseconds(remaining), [this] { NotifyEnded(); });
    }

    void DisarmEnd() {
        if (endTimer) endTimer->Stop();
        endTimer.reset();
    }

    bool playing = false;
    bool paused = false;
    std::int64_t startedAt = 0;
    std::int64_t playedBefore = 0;  // milliseconds played before the last pause
    std::unique_ptr<Timer> endTimer;
};

}  // namespace

SilentAudioBackend::SilentAudioBackend(ClipProbe clipProbe) : probe(std::move(clipProbe)) {
    if (!probe) {
        probe = [](const std::string& path) -> std::optional<double> {
            std::error_code ignored;
            // The default probe checks only that the file exists and gives it no length, so unless
            // looped such a clip is over as soon as it starts, with its end timer set to 0 ms.
            if (std::filesystem::is_regular_file(path, ignored)) return 0.0;
            return std::nullopt;
        };
    }
}

std::shared_ptr<AudioClip> SilentAudioBackend::LoadClip(const std::string& path) {
    const auto duration = probe(path);
    // Only an empty optional means failure; a duration of 0.0 still makes a clip.
    if (!duration) {
        Log::Warning("Audio clip {} could not be loaded", path);
        return nullptr;
    }
    return std::make_shared<AudioClip>(path, *duration);
}

std::unique_ptr<AudioSource> SilentAudioBackend::CreateSource(bool positional) {
    return std::make_unique<SilentAudioSource>(positional);
}

}  // namespace Platform
