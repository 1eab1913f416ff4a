// LogCapture: collects the log lines written while it lives, so a test can look for (or rule out) text.
#pragma once

#include "platform/core/Log.h"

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

    // Whether a line at this level contains text.
    bool Has(Platform::LogLevel level, const std::string& text) const {
        std::lock_guard guard(lock);
        for (const auto& [lineLevel, line] : lines) {
            if (lineLevel == level && line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    // Whether any line at any level contains text.
    bool Mentions(const std::string& text) const {
        std::lock_guard guard(lock);
        for (const auto& entry : lines) {
            if (entry.second.find(text) != std::string::npos) return true;
        }
        return false;
    }

  private:
    mutable std::mutex lock;
    std::vector<std::pair<Platform::LogLevel, std::string>> lines;
    int id = 0;
};

}  // namespace Testing
