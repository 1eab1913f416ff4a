// DeviceDetails: what a support mail and the options screen tell about the device: the operating
// system, the device model and the runtime's version. The "osVersion" and "deviceModel" settings
// stand in for a simulated phone.
#pragma once

#include <string>

namespace Platform {

struct DeviceDetails {
    // "Linux 6.1.0-18-amd64", say.
    static std::string OperatingSystem();
    // The machine's product name where the system tells it, else "Desktop".
    static std::string Model();
    // The version of the platform layer the game runs on: "SDL 2.26.5".
    static std::string RuntimeVersion();
};

}  // namespace Platform
