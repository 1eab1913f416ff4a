/*
 * Resolves asset paths, asking the environment on every call; an empty VORLO_ASSETS counts as
 * unset.
 */
#include "platform/core/Paths.h"

#include <cstdlib>

namespace Platform {

std::string Paths::AssetDir() {
    if (const char* dir = std::getenv("VORLO_ASSETS"); dir && *dir) return dir;
    return VORLO_ASSET_DIR;
}

std::string Paths::Asset(const std::string& relative) { return AssetDir() + "/" + relative; }

}  // namespace Platform
