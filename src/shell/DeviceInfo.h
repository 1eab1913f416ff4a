// DeviceInfo: what start-up needs to know about the device: its platform and screen. On the desktop
// --device, --screen and --dpi simulate a phone or a tablet.
#pragma once

#include <string>

namespace Quarvel::Scenes {

enum class DevicePlatform { Desktop, Android, IPhone };

struct DeviceInfo {
    DevicePlatform platform = DevicePlatform::Desktop;
    int width = 1280;
    int height = 720;
    float dpi = 96;

    bool IsMobile() const { return platform != DevicePlatform::Desktop; }
    // The screen's diagonal in inches.
    double DiagonalInches() const;

    // From the settings "device", "screen" (WxH) and "dpi"; unreadable values are logged and the
    // desktop defaults stay.
    static DeviceInfo FromSettings();
};

}  // namespace Quarvel::Scenes
