// Request → callback round trip over loopback TLS against the development server: the connection
// (its I/O thread, the hand-off to the main thread, dispatch to the reply callback) against a bare
// blocking Beast client talking to the same server. The frame loop runs uncapped: it drains the
// main-thread queue as fast as it can, as a busy game frame would at a high frame rate.
#include "BareBeastClient.h"
#include "BenchReport.h"

#include "net/API.h"
#include "net/APIMessage.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Settings.h"
#include "support/ServerProcess.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <optional>

namespace {

using Quarvel::API::API;
using Quarvel::API::APIMessage;
using Quarvel::API::APIResponse;

template <typename Done>
bool Pump(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        Platform::MainThreadQueue::Instance().Drain();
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

    constexpr int trips = 1000;
    bool failed = false;
    const double link = Bench::BestOf(3, [&] {
        for (int i = 0; i < trips; ++i) {
            bool done = false;
            APIMessage("account/load", {{"accountId", *userId}}).Send([&](const APIResponse&) { done = true; });
            failed |= !Pump([&] { return done; });
        }
    });
    int nextId = 2;
    const double baseline = Bench::BestOf(3, [&] {
        for (int i = 0; i < trips; ++i) {
            nlohmann::json load = {{"id", nextId++}, {"type", "account/load"}, {"data", {{"accountId", bareId}}}};
            bare.RoundTrip(load.dump());
        }
    });
    if (failed) return 1;
    Bench::Report("server_link.round_trip", link / trips * 1e6, "us", "none; see ratio");
    Bench::Report("server_link.bare_beast_round_trip", baseline / trips * 1e6, "us", "baseline");
    Bench::Report("server_link.round_trip_ratio", link / baseline, "x bare Beast", "<= 1.2");
    return 0;
}
