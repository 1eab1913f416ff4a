/*
 * Sends log lines to stderr, an optional file and the registered observers, all through one state
 * shared by the process. A write takes the state's lock, passes the line to the spdlog logger when
 * its level reaches the console level, then calls the observers while still holding the lock. The
 * level and a flag for having observers are atomics, so the check made before building a costly
 * line needs no lock.
 */
#include "platform/core/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace Platform {
namespace {

struct LogState {
    std::mutex lock;  // guards observers, nextId and logger replacement
    std::map<int, Log::Observer> observers;
    int nextId = 1;
    std::shared_ptr<spdlog::logger> logger;
    // Written under the lock, read without it by Enabled, which runs for every frame of the server link.
    std::atomic<LogLevel> consoleLevel{LogLevel::Info};
    // Mirrors whether observers is non-empty; adding and removing update both under the lock.
    std::atomic<bool> observed{false};

    LogState() { logger = MakeLogger(""); }

    static std::shared_ptr<spdlog::logger> MakeLogger(const std::string& file) {
        std::vector<spdlog::sink_ptr> sinks;
        sinks.push_back(std::make_shared<spdlog::sinks::stderr_sink_mt>());
        if (!file.empty()) sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(file));
        auto logger = std::make_shared<spdlog::logger>("vorlo", sinks.begin(), sinks.end());
        logger->set_pattern("%H:%M:%S.%e [%l] %v");
        logger->set_level(spdlog::level::info);
        logger->flush_on(spdlog::level::info);
        return logger;
    }
};

LogState& State() {
    static LogState* state = new LogState();  // never destroyed: threads may log during exit
    return *state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            break;
    }
    return spdlog::level::err;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    // The text goes in as an argument, so braces inside it are not read as format fields.
    if (level >= state.consoleLevel) state.logger->log(ToSpd(level), "{}", text);
    if (state.observers.empty()) return;
    const std::string line(text);
    for (auto& [id, observer] : state.observers) observer(level, line);
}

bool Log::Enabled(LogLevel level) {
    const auto& state = State();
    return level >= state.consoleLevel.load() || state.observed.load();
}

int Log::AddObserver(Observer observer) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    const int id = state.nextId++;
    state.observers.emplace(id, std::move(observer));
    state.observed = true;
    return id;
}

void Log::RemoveObserver(int id) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    // Write calls observers under this same lock, so once this returns the removed observer is not
    // running and will not be called again.
    state.observers.erase(id);
    state.observed = !state.observers.empty();
}

void Log::SetFile(const std::string& path) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    // The new logger is built before the assignment: if the file cannot be opened, spdlog throws
    // and the old logger stays in place.
    state.logger = LogState::MakeLogger(path);
}

void Log::SetConsoleLevel(LogLevel level) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    state.consoleLevel = level;
}

}  // namespace Platform
