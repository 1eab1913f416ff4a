// Request → callback round trip over loopback TLS against the development server: the connection
// (its I/O thread, the hand-off to the main thread, dispatch to the reply callback) against a bare
// blocking Beast client talking to the same server. Two ways for the main thread to wait: spinning,
// draining the main-thread queue as fast as it can (a busy game frame at a high frame rate), and
// asleep on the queue until a post wakes it (the frame loop's idle wait). Each on the machine as it
// is and again with a spinning thread per core (BENCH_BUSY_THREADS, 0 skips it), the bare client
// measured beside the link under the same load.
#include "BareBeastClient.h"
#include "BenchReport.h"
#include "BusyMachine.h"

#include "net/API.h"
#include "net/APIMessage.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Settings.h"
#include "support/ServerProcess.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

using Quarvel::API::API;
using Quarvel::API::APIMessage;
using Quarvel::API::APIResponse;

enum class Waiting { Spin, Sleep };

template <typename Done>
bool Pump(Done done, Waiting waiting = Waiting::Spin) {
    auto& queue = Platform::MainThreadQueue::Instance();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        queue.Drain();
        if (waiting == Waiting::Sleep && !done()) queue.WaitForWake(0.05);
        if (std::chrono::steady_clock::now() > deadline) return false;
    }
    return true;
}

}  // namespace

int main() {
    Testing::ServerProcess server;
    if (!server.Start()) {
        std::fprintf(stderr, "the development server did not start\n");
        return 1;
    }
    Platform::Log::SetConsoleLevel(Platform::LogLevel::Error);
    Platform::Settings::Instance().Set("caFile", server.CaFile());

    auto& api = API::Instance();
    api.Connect(server.Uri(), true);
    if (!Pump([&] { return api.IsConnected(); })) return 1;
    std::optional<std::uint32_t> userId;
    APIMessage("account/create", {{"handle", "bench_link"}}).Send([&](const APIResponse& reply) {
        userId = static_cast<std::uint32_t>(reply.json["data"].value("userId", 0u));
    });
    if (!Pump([&] { return userId.has_value(); })) return 1;

    Bench::BareBeastClient bare("localhost", server.GamePort(), server.CaFile());
    nlohmann::json create = {{"id", 1}, {"type", "account/create"}, {"data", {{"handle", "bench_bare"}}}};
    const auto created = nlohmann::json::parse(bare.RoundTrip(create.dump()));
    const auto bareId = created["data"].value("userId", 0u);

    // Runs of each kind take turns, so a change in the machine's load meets all three alike; the
    // best run of each counts.
    constexpr int trips = 200;
    constexpr int turns = 8;
    bool failed = false;
    const auto link = [&](Waiting waiting) {
        return Bench::BestOf(1, [&] {
            for (int i = 0; i < trips; ++i) {
                bool done = false;
                APIMessage("account/load", {{"accountId", *userId}}).Send([&](const APIResponse&) {
                    done = true;
                });
                failed |= !Pump([&] { return done; }, waiting);
            }
        });
    };
    int nextId = 2;
    const auto bareTrips = [&] {
        return Bench::BestOf(1, [&] {
            for (int i = 0; i < trips; ++i) {
                nlohmann::json load = {
                    {"id", nextId++}, {"type", "account/load"}, {"data", {{"accountId", bareId}}}};
                bare.RoundTrip(load.dump());
            }
        });
    };
    const auto measure = [&](const std::string& prefix) {
        double spinning = 1e30, sleeping = 1e30, baseline = 1e30;
        for (int turn = 0; turn < turns; ++turn) {
            spinning = std::min(spinning, link(Waiting::Spin));
            sleeping = std::min(sleeping, link(Waiting::Sleep));
            baseline = std::min(baseline, bareTrips());
        }
        if (failed) return false;
        Bench::Report(prefix + "round_trip", spinning / trips * 1e6, "us", "none; see ratio");
        Bench::Report(prefix + "round_trip_idle_wait", sleeping / trips * 1e6, "us", "none; see ratio");
        Bench::Report(prefix + "bare_beast_round_trip", baseline / trips * 1e6, "us", "baseline");
        Bench::Report(prefix + "round_trip_ratio", spinning / baseline, "x bare Beast", "<= 1.2");
        Bench::Report(prefix + "round_trip_idle_wait_ratio", sleeping / baseline, "x bare Beast", "<= 1.2");
        return true;
    };
    if (!measure("server_link.")) return 1;
    if (const unsigned threads = Bench::BusyMachine::Threads(); threads > 0) {
        const Bench::BusyMachine busy(threads);
        if (!measure("server_link.busy.")) return 1;
    }
    return 0;
}
