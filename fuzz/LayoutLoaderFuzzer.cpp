// A layout file through the layout loader, with every component type the game registers: whatever
// the file holds, the loader reports problems and builds what it could, and never crashes.
#include "app/GameComponents.h"
#include "effects/EffectComponents.h"
#include "platform/core/Log.h"
#include "platform/ui/LayoutLoader.h"

#include <nlohmann/json.hpp>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Platform::Log::SetConsoleLevel(Platform::LogLevel::Error);
    RegisterGameComponents();
    Quarvel::UI::RegisterEffectComponents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto document = nlohmann::json::parse(data, data + size, nullptr, false);
    if (document.is_discarded()) return 0;
    Platform::LayoutLoader::ParseWindow(document, "fuzz.json");
    return 0;
}
