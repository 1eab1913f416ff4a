// AudioResources: resource paths of the sound and song tables to decoded clips.
#include "audio/AudioResources.h"

#include "platform/audio/AudioBackend.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "util/ResourcePath.h"

namespace Quarvel::Audio {

// Turns a resource path from a data table into a clip: the path is parsed, an empty or invalid one
// ends in null, and a valid one becomes an asset file name for the audio backend. Nothing is kept
// here, so a caller stores the result, as Song does.
std::shared_ptr<Platform::AudioClip> AudioResources::LoadClip(const std::string& clipPath,
                                                              const char* invalidMessage) {
    const auto path = ResourcePath::Parse(clipPath);
    switch (path.status) {
        case ResourcePath::Status::Empty:
            return nullptr;
        case ResourcePath::Status::Invalid:
            Platform::Log::Error("{}", invalidMessage);
            return nullptr;
        case ResourcePath::Status::Valid:
            break;
    }
    return Platform::AudioBackend::Instance().LoadClip(
        Platform::Paths::Asset(path.name + "." + path.extension));
}

}  // namespace Quarvel::Audio
