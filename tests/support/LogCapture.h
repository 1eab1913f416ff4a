// LogCapture: collects the log lines written while it lives, so a test can look for (or rule out) text.
#pragma once

#include "platform/core/Log.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Testing {

class LogCapture {
  public:
    LogCapture() {
        id = Platform::Log::AddObserver([this](Platform::LogLevel level, const std::string& line) {
            std::lock_guard guard(lock);
            lines.emplace_back(level, line);
        });
    }
    ~LogCapture() { Platform::Log::RemoveObserver(id); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Whether a line at that level contains the text.
    bool Has(Platform::LogLevel level, const std::string& text) const {
        std::lock_guard guard(lock);
        return std::any_of(lines.begin(), lines.end(), [&](const auto& entry) {
            return entry.first == level && entry.second.find(text) != std::string::npos;
        });
    }
    // Whether any line at any level contains the text.
    bool Mentions(const std::string& text) const { return Count(text) > 0; }
    // How many lines, at any level, contain the text.
    int Count(const std::string& text) const {
        std::lock_guard guard(lock);
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& entry) {
            return entry.second.find(text) != std::string::npos;
        }));
    }
    void Clear() {
        std::lock_guard guard(lock);
        lines.clear();
    }

  private:
    mutable std::mutex lock;
    std::vector<std::pair<Platform::LogLevel, std::string>> lines;
    int id = 0;
};

}  // namespace Testing
