// Log: the game's three-level log (info, warning, error) on spdlog, with observers so the UI driver
// and tests can watch for lines. Safe to call from any thread.
#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace Platform {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    using Observer = std::function<void(LogLevel, const std::string&)>;

    template <typename... Args>
    static void Info(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Warning(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Error(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
    }

    static void Write(LogLevel level, std::string_view text);

    // Whether a line of this level would be written or observed, so
    // callers can skip building an expensive line nobody reads.
    static bool Enabled(LogLevel level);

    // Observers see every line after it is written. They run on the writing thread, under the
    // observer lock: keep them short and never log from one.
    static int AddObserver(Observer observer);
    static void RemoveObserver(int id);

    // Also write every line to this file (appending). Empty path: stderr only.
    static void SetFile(const std::string& path);
    // Lines below this level are not written, to stderr or the file (observers still see them).
    static void SetConsoleLevel(LogLevel level);
};

}  // namespace Platform
