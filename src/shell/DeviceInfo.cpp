// DeviceInfo: the device's platform and screen from the settings.
#include "shell/DeviceInfo.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"

#include <cmath>
#include <cstdio>

using Platform::Log;

namespace Quarvel::Scenes {

// Describes the device from the settings and works out its screen diagonal. FromSettings settles
// the platform first, because that decides the defaults which the screen and density settings then
// override. A density of zero or less gives a diagonal of 0 instead of a division by zero.
double DeviceInfo::DiagonalInches() const {
    if (dpi <= 0) return 0;
    // The same as the root of (w / dpi)² + (h / dpi)², divided once so whole pixel sizes stay exact.
    const double w = width;
    const double h = height;
    return std::sqrt(w * w + h * h) / dpi;
}

DeviceInfo DeviceInfo::FromSettings() {
    const auto& settings = Platform::Settings::Instance();
    DeviceInfo info;
    const std::string device = settings.GetString("device", "desktop");
    if (device == "android") {
        info.platform = DevicePlatform::Android;
    } else if (device == "iphone") {
        info.platform = DevicePlatform::IPhone;
    } else if (device != "desktop") {
        Log::Warning("Unknown device {}, running as a desktop", device);
    }
    if (info.IsMobile()) {
        info.width = 1080;
        info.height = 2340;
        info.dpi = 420;
    }
    if (const std::string screen = settings.GetString("screen"); !screen.empty()) {
        int w = 0;
        int h = 0;
        char end = 0;
        // The trailing %c detects leftover text: "1080x2340" converts two values and passes, while
        // "1080x2340p" converts three and is refused. Both sides must lie between 1 and 16384.
        if (std::sscanf(screen.c_str(), "%dx%d%c", &w, &h, &end) == 2 && w > 0 && h > 0 && w <= 16384 &&
            h <= 16384) {
            info.width = w;
            info.height = h;
        } else {
            Log::Warning("Unreadable screen size {}, expected WxH", screen);
        }
    }
    // Without the setting this yields the density chosen above: 420 for a phone, 96 for a desktop.
    const double dpi = settings.GetFloat("dpi", info.dpi);
    if (dpi > 0) {
        info.dpi = static_cast<float>(dpi);
    } else {
        Log::Warning("Unusable screen density {}", dpi);
    }
    return info;
}

}  // namespace Quarvel::Scenes
