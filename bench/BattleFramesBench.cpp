// Every frame of a whole Battle as the client plays it: the real client, headless as a 1080 × 2340
// phone with each frame drawn by the software renderer, its autoplay bot tapping through the UI from
// the main menu to the post-game (right answers, a lifeline now and then) against vorlo-server --fast
// with the client's round intro given its time, writing each frame's milliseconds (input, updates,
// layout and drawing) with --frame-times. Baseline in the same run: a full software render of the
// empty background at the same size. VORLO_CLIENT names another client binary to measure (an older
// build beside this one, for before/after figures in one sitting).
#include "BenchReport.h"
#include "FrameTimes.h"

#include "support/ServerProcess.h"
#include "support/Spawn.h"

#include "platform/core/Log.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

int main() {
    Platform::Log::SetConsoleLevel(Platform::LogLevel::Error);
    const auto home =
        std::filesystem::temp_directory_path() / ("vorlo-battle-frames-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home / "client");
    std::filesystem::create_directories(home / "server");
    // Four rounds keep the run near a minute; the match still runs from the queue to the post-game.
    Testing::ServerProcess server((home / "server").string(), "--round-intro 10000 --rounds 4");
    if (!server.Start()) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    const std::string times = (home / "frames.txt").string(), output = (home / "client.out").string();
    const char* other = std::getenv("VORLO_CLIENT");
    const std::string client = other && *other ? other : VORLO_CLIENT_BINARY;
    const int code = Testing::RunToExit({client,               "--headless",
                                         "--device",           "android",
                                         "--screen",           "1080x2340",
                                         "--server",           server.Uri(),
                                         "--ca-file",          server.CaFile(),
                                         "--data-dir",         (home / "client").string(),
                                         "--image-port",       std::to_string(server.ImagePort()),
                                         "--splash-wait",      "1",
                                         "--log-file",         (home / "client.log").string(),
                                         "--autoplay",         "battle",
                                         "--autoplay-answers", "right",
                                         "--autoplay-games",   "1",
                                         "--frame-times",      times},
                                        output, std::chrono::seconds(300));
    server.Stop();
    const std::string printed = Testing::ReadWholeFile(output);
    if (code != 0) {
        std::fprintf(stderr, "the client did not play its match (exit %d):\n%s\n", code, printed.c_str());
        return 1;
    }
    Bench::FrameTimes all, drawn;
    std::ifstream in(times);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line.front() == '#') continue;
        std::istringstream fields(line);
        double ms = 0;
        int drew = 0;
        if (!(fields >> ms >> drew)) continue;
        all.ms.push_back(ms);
        if (drew) drawn.ms.push_back(ms);
    }
    if (drawn.ms.empty()) {
        std::fprintf(stderr, "no frame times in %s\n", times.c_str());
        return 1;
    }
    const auto empty = Bench::BestEmptyBackground(3, std::min<std::size_t>(drawn.ms.size(), 2000));
    const auto summary = printed.find("autoplay match 1:");
    std::printf("battle_frames: %zu frames, %zu drawn; %s\n", all.ms.size(), drawn.ms.size(),
                summary == std::string::npos
                    ? "no match summary"
                    : printed.substr(summary, printed.find('\n', summary) - summary).c_str());
    Bench::Report("battle_frames.p99", all.P99(), "ms", "<= 4");
    Bench::Report("battle_frames.drawn_p99", drawn.P99(), "ms", "none; see p99");
    Bench::Report("battle_frames.p50", all.P50(), "ms", "none; see p99");
    Bench::Report("battle_frames.max", all.Max(), "ms", "none; see p99");
    Bench::Report("battle_frames.empty_background_p99", empty.P99(), "ms", "baseline");
    Bench::Report("battle_frames.p99_ratio", all.P99() / empty.P99(), "x empty background", "none; see ms");
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return 0;
}
