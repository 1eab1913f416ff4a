// SdlAudioBackend: SDL_mixer chunks and channels behind the platform's clips and sources.
//
// Channel ownership: SDL_mixer reports a finished channel by number, on its audio thread, with the
// device locked. The table below maps each channel to the source that plays on it. It has a lock of
// its own, and no SDL_mixer function is ever called while holding it, so the audio thread (device
// lock, then table lock) and the main thread (table lock alone, or the device lock alone) can never
// deadlock.
#include "platform/audio/SdlAudioBackend.h"

#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace Platform {
namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kFirstChannelCount = 16;

class SdlAudioSource;

struct ChannelTable {
    std::mutex lock;  // guards owners and device
    std::vector<SdlAudioSource*> owners;
    SDL_AudioDeviceID device = 0;  // the mixer's, while open; 0: unknown, never paused
};

// Main thread only: whether the device was last paused here.
bool devicePaused = false;

void SettleDevice();

ChannelTable& Channels() {
    static auto* table = new ChannelTable();
    return *table;
}

class SdlClip final : public AudioClip {
  public:
    SdlClip(std::string name, double duration, Mix_Chunk* chunk)
        : AudioClip(std::move(name), duration), chunk(chunk) {}
    ~SdlClip() override { Mix_FreeChunk(chunk); }
    Mix_Chunk* Chunk() const { return chunk; }

  private:
    Mix_Chunk* chunk;
};

class SdlAudioSource final : public AudioSource {
  public:
    using AudioSource::AudioSource;
    ~SdlAudioSource() override { Stop(); }

    void Play() override {
        Stop();
        const auto* sdlClip = clip ? dynamic_cast<const SdlClip*>(clip->Playable()) : nullptr;
        if (!sdlClip) return;
        const int free = TakeChannel();
        if (free < 0) return;
        Mix_Volume(free, MixerVolume());
        looping = loop;
        if (Mix_PlayChannel(free, sdlClip->Chunk(), loop ? -1 : 0) < 0) {
            Log::Warning("Audio clip {} could not start: {}", clip->Name(), Mix_GetError());
            ReleaseChannel();
        }
        SettleDevice();
    }

    void Stop() override {
        const int owned = ReleaseChannel();
        paused = false;
        if (owned >= 0) Mix_HaltChannel(owned);  // our entry is gone: the finish report is ignored
        if (owned >= 0) SettleDevice();
    }

    void Pause() override {
        const int owned = OwnedChannel();
        if (paused || owned < 0 || Mix_Playing(owned) == 0) return;
        Mix_Pause(owned);
        paused = true;
        SettleDevice();
    }

    void Resume() override {
        if (!paused) return;
        paused = false;
        if (const int owned = OwnedChannel(); owned >= 0) Mix_Resume(owned);
        SettleDevice();
    }

    bool IsPlaying() const override {
        const int owned = OwnedChannel();
        return !paused && owned >= 0 && Mix_Playing(owned) != 0;
    }

    // With the table locked, on the main thread: whether this source's channel makes a sound or
    // owes an end report. A loop at no volume does neither; a muted clip still has to end.
    bool Audible() const { return !paused && (!looping || MixerVolume() > 0); }

    // From the audio thread, with the table locked: the channel played to its end.
    void FinishedOnChannel() {
        channel = -1;
        NotifyEnded();
    }

  protected:
    void ApplyVolume() override {
        if (const int owned = OwnedChannel(); owned >= 0) {
            Mix_Volume(owned, MixerVolume());
            SettleDevice();
        }
    }

  private:
    int MixerVolume() const { return static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f); }

    // The channel this source plays on, or -1 when it has none (never played, stopped or finished).
    int OwnedChannel() const {
        auto& table = Channels();
        std::lock_guard guard(table.lock);
        return channel >= 0 && table.owners[channel] == this ? channel : -1;
    }

    // Finds a free channel (growing the mixer when all are busy) and records this source on it.
    int TakeChannel() {
        int free = Mix_GroupAvailable(-1);
        if (free < 0) {
            const int count = Mix_AllocateChannels(-1);
            Mix_AllocateChannels(count * 2);
            free = Mix_GroupAvailable(-1);
        }
        if (free < 0) {
            Log::Warning("No free mixer channel for {}", clip->Name());
            return -1;
        }
        auto& table = Channels();
        std::lock_guard guard(table.lock);
        if (table.owners.size() <= static_cast<std::size_t>(free)) table.owners.resize(free + 1, nullptr);
        table.owners[free] = this;
        channel = free;
        return free;
    }

    // Forgets the channel; returns it when this source still owned it, else -1.
    int ReleaseChannel() {
        auto& table = Channels();
        std::lock_guard guard(table.lock);
        const int owned = channel;
        channel = -1;
        if (owned >= 0 && table.owners[owned] == this) {
            table.owners[owned] = nullptr;
            return owned;
        }
        return -1;
    }

    int channel = -1;  // guarded by the table lock
    bool paused = false;
    bool looping = false;  // what the channel was started with
};

// Pauses the device when no channel is audible, resumes it when one is. The table lock is let go
// before the device's own is taken, as everywhere here.
void SettleDevice() {
    auto& table = Channels();
    SDL_AudioDeviceID device = 0;
    bool audible = false;
    {
        std::lock_guard guard(table.lock);
        device = table.device;
        for (const SdlAudioSource* owner : table.owners) audible = audible || (owner && owner->Audible());
    }
    if (device == 0 || devicePaused == !audible) return;
    SDL_PauseAudioDevice(device, audible ? 0 : 1);
    devicePaused = !audible;
}

// The ended callback runs here, under the table lock, so that a source being destroyed on the main
// thread (which takes the table lock to let go of its channel) waits until the callback is done.
void ChannelFinished(int finished) {
    auto& table = Channels();
    std::lock_guard guard(table.lock);
    if (finished < 0 || static_cast<std::size_t>(finished) >= table.owners.size()) return;
    SdlAudioSource* owner = table.owners[finished];
    if (!owner) return;
    table.owners[finished] = nullptr;
    // Perhaps the last sound: the main thread sees whether the device may rest. Posted before the end
    // is reported, so whoever hears of the end finds the settling already queued behind it.
    MainThreadQueue::Instance().Post([] { SettleDevice(); });
    owner->FinishedOnChannel();
}

int BytesPerSample(Uint16 format) {
    return SDL_AUDIO_BITSIZE(format) / 8;
}

bool TryOpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kChannels, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<AudioBackend> SdlAudioBackend::Open() {
    if (!TryOpenDevice()) {
        Log::Warning("Audio device could not be opened ({}); retrying with the dummy driver", SDL_GetError());
        // A hint rather than the environment: this may run beside the main thread, which reads it.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (!TryOpenDevice()) {
            Log::Error("No audio output at all ({}); sounds play silently", SDL_GetError());
            return std::make_shared<SilentAudioBackend>();
        }
    }
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
        Log::Warning("Ogg Vorbis decoding unavailable: {}", Mix_GetError());
    Mix_AllocateChannels(kFirstChannelCount);
    Mix_ChannelFinished(ChannelFinished);
    // SDL_mixer keeps its device's id to itself; it is the one device this process has open.
    SDL_AudioDeviceID device = 0;
    for (SDL_AudioDeviceID id = 1; id < 64 && device == 0; ++id)
        if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) device = id;
    if (device == 0) Log::Warning("The audio device is not paused while silent: it could not be found");
    {
        auto& table = Channels();
        std::lock_guard guard(table.lock);
        table.device = device;
    }
    // Nothing plays yet: the device rests until the first sound. No source of this backend exists
    // before it is handed over, so this is the main thread's state still.
    if (device != 0) SDL_PauseAudioDevice(device, 1);
    devicePaused = device != 0;
    std::shared_ptr<AudioBackend> backend(new SdlAudioBackend());
    Log::Info("Audio opened on {}", backend->Name());
    return backend;
}

std::shared_ptr<AudioBackend> SdlAudioBackend::OpenOnWorker() {
    auto backend = Open();
    SDL_TLSCleanup();
    return backend;
}

SdlAudioBackend::~SdlAudioBackend() {
    Mix_ChannelFinished(nullptr);
    {
        auto& table = Channels();
        std::lock_guard guard(table.lock);
        table.device = 0;
    }
    devicePaused = false;
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<AudioClip> SdlAudioBackend::LoadClip(const std::string& path) {
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        Log::Warning("Audio clip {} could not be loaded: {}", path, Mix_GetError());
        return nullptr;
    }
    int frequency = kFrequency, channels = kChannels;
    Uint16 format = MIX_DEFAULT_FORMAT;
    Mix_QuerySpec(&frequency, &format, &channels);
    const double bytesPerSecond = static_cast<double>(frequency) * channels * BytesPerSample(format);
    return std::make_shared<SdlClip>(path, chunk->alen / bytesPerSecond, chunk);
}

std::unique_ptr<AudioSource> SdlAudioBackend::CreateSource(bool positional) {
    return std::make_unique<SdlAudioSource>(positional);
}

bool SdlAudioBackend::DeviceRunning() const {
    auto& table = Channels();
    SDL_AudioDeviceID device = 0;
    {
        std::lock_guard guard(table.lock);
        device = table.device;
    }
    return device != 0 && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_PLAYING;
}

std::string SdlAudioBackend::Name() const {
    const char* driver = SDL_GetCurrentAudioDriver();
    return std::string("sdl:") + (driver ? driver : "none");
}

}  // namespace Platform
