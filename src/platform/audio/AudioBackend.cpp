// AudioBackend: the process-wide backend, opened on first use.
#include "platform/audio/AudioBackend.h"

#include "platform/audio/DeferredAudioBackend.h"
#include "platform/audio/SdlAudioBackend.h"

namespace Platform {
namespace {

// Keeps one process-wide backend in a slot that is filled on first use or replaced from outside.
// The slot is never deleted, so static destruction at exit does not destroy the backend.
std::shared_ptr<AudioBackend>& Current() {
    static auto* backend = new std::shared_ptr<AudioBackend>();
    return *backend;
}

}  // namespace

AudioBackend& AudioBackend::Instance() {
    auto& backend = Current();
    if (!backend) backend = DeferredAudioBackend::Start(&SdlAudioBackend::OpenOnWorker);
    return *backend;
}

void AudioBackend::FinishOpening() {
    // With an empty slot or another kind of backend the cast gives null, so this never opens a
    // device itself.
    if (auto* deferred = dynamic_cast<DeferredAudioBackend*>(Current().get())) deferred->WaitOpened();
}

void AudioBackend::Set(std::shared_ptr<AudioBackend> backend) {
    Current() = std::move(backend);
}

}  // namespace Platform
