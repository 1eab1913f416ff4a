// CommandLine: the client's flags. Each flag that is given becomes a setting of the same meaning
// (DESIGN: --server, --ca-file, --data-dir, --headless, --ui-scene, --screen, --dpi, --device, ...).
#pragma once

#include <optional>

namespace Platform {

class Settings;

class CommandLine {
public:
    // Parses argv into settings. Returns an exit code when the program should stop at once
    // (--help, or a bad flag, which is reported on stderr); otherwise nothing.
    static std::optional<int> Parse(int argc, const char* const* argv, Settings& settings);
};

}  // namespace Platform
