// DeviceDetails: the system's answers, read when asked.
#include "platform/device/DeviceDetails.h"

#include "platform/core/Settings.h"

#include <SDL.h>
#include <fmt/format.h>
#include <sys/utsname.h>

#include <fstream>

namespace Platform {

// A non-empty setting wins over what the system reports for the operating system and the model,
// the version comes from SDL alone, and nothing is cached between calls.
std::string DeviceDetails::OperatingSystem() {
    if (auto os = Settings::Instance().GetString("osVersion"); !os.empty()) return os;
    utsname names{};
    if (uname(&names) == 0) return fmt::format("{} {}", names.sysname, names.release);
    return SDL_GetPlatform();
}

std::string DeviceDetails::Model() {
    if (auto model = Settings::Instance().GetString("deviceModel"); !model.empty()) return model;
    std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
    std::string name;
    // A missing or unreadable file leaves the name empty, so it ends in the "Desktop" fallback
    // without a check of its own.
    std::getline(in, name);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\r')) name.pop_back();
    return name.empty() ? "Desktop" : name;
}

std::string DeviceDetails::RuntimeVersion() {
    SDL_version linked{};
    // Asks the SDL library loaded at run time, which may be newer than the headers compiled
    // against.
    SDL_GetVersion(&linked);
    return fmt::format("SDL {}.{}.{}", linked.major, linked.minor, linked.patch);
}

}  // namespace Platform
