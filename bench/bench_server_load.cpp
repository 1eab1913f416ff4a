// Server load: scripted clients play Battle matches against the development server at test speed —
// create an account, queue, join, get ready, answer every question, sit through the ad break and
// poll the standings — at 100 and then 1,000 concurrent connections. Reported per level: the p50
// and p99 reply latency seen by the clients and the server's CPU time per 1,000 messages (requests
// and the pushes they cause; every request also has its reply); the
// 1,000-connection figures are also given as ratios to the 100-connection run beside them.
#include "BenchReport.h"
#include "TestClient.h"
#include "support/ServerProcess.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using ServerTesting::ClientPool;
using ServerTesting::Json;
using ServerTesting::TestClient;
using Clock = std::chrono::steady_clock;

constexpr auto kWindow = std::chrono::seconds(8);
// The clients' connections share a few I/O threads, so the figures are the server's, not the
// scheduling of a thousand client I/O threads on top of the players' own.
constexpr int kClientIoThreads = 4;

// Each connection costs the bench a socket and its I/O loop's descriptors, and the server (a child
// process, which inherits the limit) one socket more.
bool RaiseFileLimit(rlim_t wanted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    if (limit.rlim_cur >= wanted) return true;
    limit.rlim_cur = std::min(wanted, limit.rlim_max);
    return setrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= wanted;
}

// User plus system CPU time of a process, in seconds.
double CpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the command name (which may hold spaces) start behind its ')'.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) utime = std::stoull(field);
        if (index == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Level {
    std::vector<double> latencies;  // ms, every timed request
    std::size_t requests = 0;
    std::size_t pushes = 0;
    double cpuPer1000 = 0;  // ms of server CPU per 1,000 requests
    int failures = 0;
};

// One player: plays matches until stop, timing every request made inside the window.
void Play(TestClient& client, int index, int level, const std::atomic<bool>& measuring,
          const std::atomic<bool>& stop, std::vector<double>& latencies, std::size_t& pushes, int& failures) {
    const auto ask = [&](const std::string& type, const Json& data) {
        const auto start = Clock::now();
        Json reply = client.Request(type, data);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (reply.is_null()) ++failures;
        if (measuring) latencies.push_back(ms);
        return reply;
    };
    const std::string handle = "load" + std::to_string(level) + "_" + std::to_string(index);
    if (ask("account/create", {{"handle", handle}}).value("type", "") != "account/created") ++failures;
    std::int64_t game = -1;
    bool queued = false;
    while (!stop) {
        if (!queued) {
            queued = ask("matchmaking/queue", {{"mode", 1}}).value("type", "") == "matchmaking/queued";
            if (!queued) return;  // out of tickets
        }
        const auto frame = client.Next(std::chrono::milliseconds(50));
        if (!frame) continue;
        const Json push = Json::parse(*frame, nullptr, false);
        if (!push.is_object()) continue;
        if (measuring) ++pushes;
        const std::string type = push.value("type", "");
        const Json& data = push.contains("data") ? push["data"] : Json::object();
        if (type == "game/started") {
            game = data.value("id", std::int64_t{-1});
            ask("game/join", {{"game", game}});
        } else if (type == "game/pregame") {
            ask("game/ready", {{"game", game}});
        } else if (type == "game/question") {
            std::int64_t answer = 0;
            for (const auto& option : data["answers"])
                if (option.value("correct", 0) != 0) answer = option.value("id", std::int64_t{0});
            ask("game/answer", {{"game", game}, {"answer", answer}});
            ask("game/load", {{"game", game}});  // the standings poll between rounds
        } else if (type == "game/ad") {
            ask("game/ad/finished", {{"game", game}});
        } else if (type == "game/victory" || type == "game/finished" || type == "game/left") {
            queued = false;
        }
    }
}

Level Run(const Testing::ServerProcess& server, int connections) {
    Level level;
    ClientPool pool(kClientIoThreads);
    std::vector<std::unique_ptr<TestClient>> clients(static_cast<std::size_t>(connections));
    {
        std::vector<std::thread> openers;
        for (int t = 0; t < 8; ++t)
            openers.emplace_back([&, t] {
                for (int i = t; i < connections; i += 8)
                    clients[static_cast<std::size_t>(i)] =
                        std::make_unique<TestClient>(server.GamePort(), server.CaFile(), "localhost", &pool);
            });
        for (auto& opener : openers) opener.join();
    }
    for (const auto& client : clients)
        if (!client->Connected()) ++level.failures;
    if (level.failures) return level;

    std::atomic<bool> measuring{false}, stop{false};
    std::vector<std::vector<double>> latencies(clients.size());
    std::vector<int> failures(clients.size(), 0);
    std::vector<std::size_t> pushes(clients.size(), 0);
    std::vector<std::thread> players;
    for (std::size_t i = 0; i < clients.size(); ++i)
        players.emplace_back([&, i] {
            Play(*clients[i], static_cast<int>(i), connections, measuring, stop, latencies[i], pushes[i],
                 failures[i]);
        });
    // The first matches fill up after the queue wait; measure once play is under way.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double cpuBefore = CpuSeconds(server.Pid());
    measuring = true;
    std::this_thread::sleep_for(kWindow);
    measuring = false;
    const double cpu = CpuSeconds(server.Pid()) - cpuBefore;
    stop = true;
    for (auto& player : players) player.join();
    clients.clear();

    for (std::size_t i = 0; i < latencies.size(); ++i) {
        level.latencies.insert(level.latencies.end(), latencies[i].begin(), latencies[i].end());
        level.failures += failures[i];
        level.pushes += pushes[i];
    }
    level.requests = level.latencies.size();
    const auto messages = static_cast<double>(level.requests + level.pushes);
    level.cpuPer1000 = messages > 0 ? cpu * 1000.0 / messages * 1000.0 : 0;
    return level;
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
    return values[at];
}

}  // namespace

int main() {
    if (!RaiseFileLimit(8192)) {
        std::fprintf(stderr, "cannot raise the open file limit to 8192\n");
        return 1;
    }
    Testing::ServerProcess server;
    if (!server.Start()) {
        std::fprintf(stderr, "the development server did not start\n");
        return 1;
    }
    double p99At100 = 0, cpuAt100 = 0;
    for (const int connections : {100, 1000}) {
        const Level level = Run(server, connections);
        if (level.failures || level.requests == 0) {
            std::fprintf(stderr, "%d connections: %d failures, %zu requests\n", connections, level.failures,
                         level.requests);
            return 1;
        }
        const std::string name = "server_load." + std::to_string(connections) + "_connections";
        const double p50 = Percentile(level.latencies, 0.50);
        const double p99 = Percentile(level.latencies, 0.99);
        Bench::Report(name + ".p50_latency", p50, "ms", "none; see p99");
        Bench::Report(name + ".p99_latency", p99, "ms", connections == 1000 ? "< 20" : "baseline");
        Bench::Report(name + ".server_cpu_per_1000_messages", level.cpuPer1000, "ms",
                      connections == 1000 ? "none; see ratio" : "baseline");
        Bench::Report(name + ".requests", static_cast<double>(level.requests), "in 8 s", "none");
        Bench::Report(name + ".pushes", static_cast<double>(level.pushes), "in 8 s", "none");
        if (connections == 100) {
            p99At100 = p99;
            cpuAt100 = level.cpuPer1000;
        } else {
            Bench::Report("server_load.p99_latency_ratio_1000_to_100", p99 / std::max(p99At100, 1e-9),
                          "x 100 connections", "none; see p99");
            Bench::Report("server_load.cpu_per_message_ratio_1000_to_100",
                          level.cpuPer1000 / std::max(cpuAt100, 1e-9), "x 100 connections", "<= 1.5");
        }
    }
    return 0;
}
