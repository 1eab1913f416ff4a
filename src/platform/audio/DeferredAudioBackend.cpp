// DeferredAudioBackend: the device opened off the main thread, with stand-in clips and sources.
#include "platform/audio/DeferredAudioBackend.h"

#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace Platform {

// A clip by its file until the device is open, then the real decoded clip.
class DeferredAudioBackend::Clip final : public AudioClip {
  public:
    explicit Clip(const std::string& path) : AudioClip(path, 0) {}
    // A failed decode arrives as null, so resolved is kept apart from real: the clip counts as
    // settled, with duration 0 and nothing playable.
    void Resolve(std::shared_ptr<AudioClip> clip) {
        real = std::move(clip);
        resolved = true;
        if (real) SetDuration(real->Duration());
    }
    bool Resolved() const { return resolved; }
    // The real clip; none before the device opened or when it could not be decoded.
    const std::shared_ptr<AudioClip>& Real() const { return real; }
    // Asks the real clip in turn, so a backend receives an object of its own clip type and can
    // cast it.
    const AudioClip* Playable() const override { return real ? real->Playable() : nullptr; }

  private:
    std::shared_ptr<AudioClip> real;
    bool resolved = false;
};

// Keeps what it is told until it has a real source, then passes everything on.
class DeferredAudioBackend::Source final : public AudioSource {
  public:
    Source(DeferredAudioBackend* owner, bool positional) : AudioSource(positional), owner(owner) {}
    ~Source() override {
        if (owner) owner->Forget(this);
        real.reset();  // before the base's ended callback goes
    }

    // The backend went before the device opened: nothing will come.
    void Orphan() { owner = nullptr; }

    // Moves the waiting state onto the real source. Adopt has already taken this source off the
    // waiting list, so owner is cleared and the destructor has nothing to Forget.
    void Attach(std::unique_ptr<AudioSource> source, double lateStartLimit) {
        owner = nullptr;
        real = std::move(source);
        // Users set their callback on this wrapper, so the real source's end has to be passed on
        // through it.
        real->SetEndedCallback([this] { NotifyEnded(); });
        if (!wanted) return;
        wanted = false;
        const double late = (Time::Instance().SteadyMillis() - askedAt) / 1000.0;
        // With a limit of 1.0, a Play asked for at 5000 ms starts if the device is adopted at 5800
        // (0.8 s late), but is skipped at 6500 (1.5 s). The skip still reports an end, so that
        // whoever waits for one is not left waiting.
        if (late > lateStartLimit) {
            Log::Info("Audio clip {} asked for {:.1f} s before the device opened: skipped",
                      clip ? clip->Name() : "(none)", late);
            NotifyEnded();
            return;
        }
        Sync();
        real->Play();
        // Pause has no effect on a source that is not playing, so the clip is started first and
        // then held for a later Resume.
        if (paused) real->Pause();
        paused = false;
    }

    void Play() override {
        if (real) {
            // SetClip and SetLoop store their values in this wrapper only, so they reach the real
            // source here; volume changes are passed on at once.
            Sync();
            real->Play();
            return;
        }
        wanted = clip != nullptr;
        paused = false;
        // Asking again restarts the lateness count and clears an earlier pause.
        askedAt = Time::Instance().SteadyMillis();
    }
    void Stop() override {
        wanted = paused = false;
        if (real) real->Stop();
    }
    void Pause() override {
        if (real) {
            real->Pause();
        } else if (wanted) {
            paused = true;
        }
    }
    void Resume() override {
        if (real) {
            real->Resume();
        } else {
            paused = false;
        }
    }
    bool IsPlaying() const override { return real ? real->IsPlaying() : wanted && !paused; }

  protected:
    void ApplyVolume() override {
        if (real) real->SetVolume(volume);
    }

  private:
    void Sync() {
        real->SetClip(clip);
        real->SetLoop(loop);
        real->SetVolume(volume);
    }

    DeferredAudioBackend* owner;  // while it waits for the device
    std::unique_ptr<AudioSource> real;
    bool wanted = false;  // asked to play before the device opened
    bool paused = false;
    std::int64_t askedAt = 0;
};

std::shared_ptr<DeferredAudioBackend> DeferredAudioBackend::Start(Opener open) {
    std::shared_ptr<DeferredAudioBackend> backend(new DeferredAudioBackend());
    std::weak_ptr<DeferredAudioBackend> weak = backend;
    // The raw pointer stays valid because the destructor joins this thread. The thread holds no
    // strong reference: were it the last one, the destructor would run here and join its own
    // thread. The posted task may outlive the backend, hence the weak pointer.
    backend->opener = std::thread([raw = backend.get(), weak, open = std::move(open)] {
        auto opened = open ? open() : nullptr;
        {
            std::lock_guard guard(raw->lock);
            raw->opened = std::move(opened);
        }
        // Set only after opened is stored, so when Adopt sees done, the result is in place.
        raw->done = true;
        MainThreadQueue::Instance().Post([weak] {
            if (auto self = weak.lock()) self->Adopt();
        });
    });
    return backend;
}

DeferredAudioBackend::~DeferredAudioBackend() {
    // Blocks until the opener has returned, as its thread still writes to this object.
    if (opener.joinable()) opener.join();
    for (auto* source : waitingSources) source->Orphan();
}

bool DeferredAudioBackend::Adopt() {
    // Adopt runs from the queued task and at the start of LoadClip and CreateSource. Whichever
    // comes first after done makes the switch; later calls return here.
    if (real) return true;
    if (!done) return false;
    {
        std::lock_guard guard(lock);
        real = std::move(opened);
    }
    if (!real) {
        Log::Error("The audio device opener gave no backend; sounds are dropped");
        return false;
    }
    // Clips are resolved before sources are attached, because Attach may play at once and needs
    // the decoded samples. Clips nobody holds any more are not decoded.
    for (const auto& weak : waitingClips) {
        if (auto clip = weak.lock(); clip && !clip->Resolved()) clip->Resolve(real->LoadClip(clip->Name()));
    }
    waitingClips.clear();
    const auto sources = std::exchange(waitingSources, {});
    for (auto* source : sources) source->Attach(real->CreateSource(source->Positional()), lateStartLimit);
    return true;
}

void DeferredAudioBackend::WaitOpened() {
    // Joining does not adopt the backend, but done is set by then, so the next LoadClip or
    // CreateSource can adopt it without waiting for the queued task.
    if (opener.joinable()) opener.join();
}

std::shared_ptr<AudioClip> DeferredAudioBackend::LoadClip(const std::string& path) {
    if (Adopt()) return real->LoadClip(path);
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) {
        Log::Warning("Audio clip {} could not be loaded: no such file", path);
        return nullptr;
    }
    auto clip = std::make_shared<Clip>(path);
    // Dropped clips are cleared out at each load, so the list does not keep growing while the
    // device is slow.
    std::erase_if(waitingClips, [](const auto& weak) { return weak.expired(); });
    waitingClips.push_back(clip);
    return clip;
}

std::unique_ptr<AudioSource> DeferredAudioBackend::CreateSource(bool positional) {
    if (Adopt()) return real->CreateSource(positional);
    auto source = std::make_unique<Source>(this, positional);
    // The caller owns the source; this list only borrows it, and the source's destructor removes
    // the entry through Forget.
    waitingSources.push_back(source.get());
    return source;
}

std::string DeferredAudioBackend::Name() const {
    return real ? real->Name() : "opening";
}

void DeferredAudioBackend::Forget(Source* source) {
    std::erase(waitingSources, source);
}

}  // namespace Platform
