// A layout file through the layout loader, with every component type the game registers: whatever
// the file holds, the loader reports problems and builds what it could, and never crashes.
#include "audio/ui/AudioComponents.h"
#include "effects/EffectComponents.h"
#include "locale/ui/LocaleComponents.h"
#include "platform/core/Log.h"
#include "platform/ui/LayoutLoader.h"
#include "shell/ShellComponents.h"
#include "shell/StartupComponents.h"
#include "social/AccountComponents.h"

#include <nlohmann/json.hpp>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Platform::Log::SetConsoleLevel(Platform::LogLevel::Error);
    Quarvel::Language::RegisterLocaleComponents();
    Quarvel::Audio::RegisterAudioComponents();
    Quarvel::UI::RegisterShellComponents();
    Quarvel::UI::RegisterStartupComponents();
    Quarvel::UI::RegisterEffectComponents();
    RegisterAccountComponents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto document = nlohmann::json::parse(data, data + size, nullptr, false);
    if (document.is_discarded()) return 0;
    Platform::LayoutLoader::ParseWindow(document, "fuzz.json");
    return 0;
}
