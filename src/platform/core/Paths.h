// Paths: where the shipped assets live. VORLO_ASSETS overrides the folder compiled into the build.
#pragma once

#include <string>

namespace Platform {

class Paths {
public:
    static std::string AssetDir();
    // AssetDir() + "/" + relative.
    static std::string Asset(const std::string& relative);
};

}  // namespace Platform
