// Parse-and-dispatch throughput of recorded server frames through the connection's receive path
// (mask for the log, hand-off to the main thread, parse, dispatch to the reply callback or push
// handler), against nlohmann's bare parse of the same frames in the same run.
#include "BenchReport.h"

#include "net/API.h"
#include "net/APIMessage.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// The connection must not write a line per frame to the terminal while it is measured; the line is
// still formatted.
class QuietLog {
public:
    QuietLog() { Platform::Log::SetConsoleLevel(Platform::LogLevel::Error); }
    ~QuietLog() { Platform::Log::SetConsoleLevel(Platform::LogLevel::Info); }
};

}  // namespace

int main() {
    std::vector<std::string> frames;
    std::ifstream in(Bench::SourceFile("bench/data/frames.jsonl"));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) frames.push_back(line);
    if (frames.empty()) {
        std::fprintf(stderr, "no frames in bench/data/frames.jsonl\n");
        return 1;
    }

    auto& api = Quarvel::API::API::Instance();
    long handled = 0;
    // Requests for the reply ids of the recording, each with a callback, and a handler per push type.
    for (int i = 0; i < 20; ++i)
        Quarvel::API::APIMessage("account/load", {{"accountId", i}}).callback = nullptr;
    std::set<std::string> types;
    for (const auto& frame : frames) {
        auto json = nlohmann::json::parse(frame);
        if (json.contains("type") && !json.contains("id")) types.insert(json["type"].get<std::string>());
    }
    for (const auto& type : types) api.RegisterHandler(type, [&](const Quarvel::API::APIResponse&) { ++handled; });

    constexpr int passes = 4000;
    QuietLog quiet;
    auto& queue = Platform::MainThreadQueue::Instance();
    const double link = Bench::BestOf(5, [&] {
        for (int p = 0; p < passes; ++p) {
            for (const auto& frame : frames) api.OnMessageReceived(frame);
            queue.Drain();
        }
    });
    std::size_t sink = 0;
    const double bare = Bench::BestOf(5, [&] {
        for (int p = 0; p < passes; ++p)
            for (const auto& frame : frames) sink += nlohmann::json::parse(frame).size();
    });
    const double count = static_cast<double>(passes) * frames.size();
    Bench::Report("server_link.parse_dispatch", count / link, "frames/s", "none; see ratio");
    Bench::Report("server_link.bare_parse", count / bare, "frames/s", "baseline");
    Bench::Report("server_link.parse_dispatch_ratio", link / bare, "x bare parse", "<= 1.3");
    return handled > 0 && sink > 0 ? 0 : 1;
}
