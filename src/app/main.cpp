// The game client's entry point: settings and command line, the save file, then the frame loop.
#include "app/HeadlessSession.h"
#include "persist/Player.h"
#include "platform/core/CommandLine.h"
#include "platform/core/FrameTime.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Settings.h"

#include <chrono>
#include <thread>

int main(int argc, char** argv) {
    auto& settings = Platform::Settings::Instance();
    settings.LoadDefaults();
    if (auto exitCode = Platform::CommandLine::Parse(argc, argv, settings)) return *exitCode;
    if (auto logFile = settings.GetString("logFile"); !logFile.empty()) Platform::Log::SetFile(logFile);

    Player::Instance();

    HeadlessSession session(settings.GetString("server"));
    session.Start();

    // Paced to the target frame rate without catching up: a late frame moves the next one.
    using Clock = std::chrono::steady_clock;
    const auto frame = std::chrono::microseconds(1'000'000 / std::max<std::int64_t>(1, settings.GetInt("targetFrameRate", 60)));
    const double exitAfter = settings.GetFloat("exitAfter", 0);
    auto last = Clock::now();
    while (true) {
        const auto now = Clock::now();
        Platform::FrameTime::Instance().Advance(std::chrono::duration<double>(now - last).count());
        last = now;
        Platform::MainThreadQueue::Instance().Drain();
        if (exitAfter > 0 && Platform::FrameTime::Instance().UnscaledTotal() >= exitAfter) break;
        std::this_thread::sleep_until(now + frame);
    }
    Platform::Log::Info("Exiting after {} s", exitAfter);
    return 0;
}
