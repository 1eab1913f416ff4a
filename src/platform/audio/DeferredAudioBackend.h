// DeferredAudioBackend: opens the real backend on a thread of its own, so that a sound device that
// is slow to answer (or never does) does not hold up the first frames. Clips and sources are handed
// out at once and take on the real ones when the device is open, on the main thread.
//
// Until then a clip knows only its file (a missing file is refused at once, as the real backend
// would); a source keeps its clip, volume, loop and play state, and counts as playing once asked to
// play. When the device opens, a play asked for in the last `lateStartLimit` seconds starts then;
// an older one is dropped and reported ended, as a sound that played unheard.
#pragma once

#include "platform/audio/AudioBackend.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Platform {

class DeferredAudioBackend final : public AudioBackend,
                                   public std::enable_shared_from_this<DeferredAudioBackend> {
  public:
    using Opener = std::function<std::shared_ptr<AudioBackend>()>;

    // Starts `open` on a thread; its backend is adopted from the main-thread queue when it returns.
    static std::shared_ptr<DeferredAudioBackend> Start(Opener open);
    ~DeferredAudioBackend() override;

    std::shared_ptr<AudioClip> LoadClip(const std::string& path) override;
    std::unique_ptr<AudioSource> CreateSource(bool positional) override;
    // "opening" until the real backend is adopted, then its name.
    std::string Name() const override;

    // Main thread: takes the opened backend when the opener is done and hands its clips and sources
    // to what was waiting. Returns whether the real backend is in use.
    bool Adopt();
    // Blocks until the opener has returned (tests).
    void WaitOpened();

    double lateStartLimit = 1.0;

    class Clip;
    class Source;

  private:
    DeferredAudioBackend() = default;
    friend class Source;
    void Forget(Source* source);

    std::thread opener;
    std::mutex lock;  // guards opened
    std::shared_ptr<AudioBackend> opened;
    std::atomic<bool> done{false};
    // Main thread only.
    std::shared_ptr<AudioBackend> real;
    std::vector<std::weak_ptr<Clip>> waitingClips;
    std::vector<Source*> waitingSources;
};

}  // namespace Platform
