// Server load: scripted clients play Battle matches against the development server at test speed —
// create an account, queue, join, get ready, answer every question, sit through the ad break and
// poll the standings — at 100 and then 1,000 concurrent connections, first on the machine as it is
// ("quiet") and then again while one spinning thread per core keeps it busy. Reported per level:
// the p50 and p99 reply latency seen by the clients' connections (from the start of a request's
// write to the end of its reply's read, on the client's I/O thread; "with_player_wakeups" is from
// the player deciding to ask to its handling the reply, which adds a write queued behind another and
// the parse),
// how late the clients' own I/O threads ran a handler posted to them every millisecond (the bench's
// own share of a round trip, which such a round trip still holds), and the server's CPU time per
// 1,000 messages
// (requests and the pushes they cause; every request also has its reply). The 1,000-connection
// figures are also given as ratios to the 100-connection run beside them, under the same load.
// Each load runs twice: with every match starting at once and staying in step (the targets' case),
// and with the matches' starts spread ("_spread"). BENCH_BUSY_THREADS sets the spinning threads (0
// skips the busy runs), BENCH_CLIENT_IO_THREADS the clients' I/O threads (4), BENCH_SERVER_ARGS adds
// server flags. The server also times its own stages over the window (--stage-times), so a tail can
// be traced to where it grows: an event waiting for the game thread, its handling, the rest of its
// turn, the hand-over to the I/O thread, a batch waiting behind the one before, the TLS write, and
// "in_server", from an event reaching the game thread's inbox to the TLS write of what it caused;
// "io_lag" is how late the server's I/O threads ran what was due, which delays a request's read
// before any of those stages starts.
#include "BenchReport.h"
#include "BusyMachine.h"
#include "TestClient.h"
#include "support/ServerProcess.h"

#include <sys/resource.h>
#include <unistd.h>
#include <csignal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <fstream>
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
// scheduling of a thousand client I/O threads.
// BENCH_CLIENT_IO_THREADS overrides it.
int ClientIoThreads() {
    if (const char* set = std::getenv("BENCH_CLIENT_IO_THREADS")) return std::max(1, std::atoi(set));
    return 4;
}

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

// Per request, in ms: the round trip on the client connection's I/O thread (write started to reply
// read), and the player's whole wait (asked to reply handled).
struct Samples {
    std::vector<double> wire, waited;
    void Add(const Samples& more) {
        wire.insert(wire.end(), more.wire.begin(), more.wire.end());
        waited.insert(waited.end(), more.waited.begin(), more.waited.end());
    }
};

// The server logs its stage times at each SIGUSR1 and starts them over.
class StageReports {
  public:
    explicit StageReports(const Testing::ServerProcess& server) : server(server) {}

    // The stages since the last call, as "name count p50 p99 max;" groups (microseconds); empty
    // when the report did not come.
    std::string Take() {
        kill(server.Pid(), SIGUSR1);
        ++asked;
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < deadline) {
            std::ifstream log(server.LogPath());
            std::string line, last;
            int seen = 0;
            while (std::getline(log, line))
                if (const auto at = line.find(kMarker); at != std::string::npos) {
                    ++seen;
                    last = line.substr(at + std::string(kMarker).size());
                }
            if (seen >= asked) return last;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return {};
    }

  private:
    static constexpr const char* kMarker = "stage times (us, count p50 p99 max):";
    const Testing::ServerProcess& server;
    int asked = 0;
};

struct Level {
    Samples latencies;              // every timed request
    std::string stages;             // the server's stage times over the window
    std::vector<double> clientLag;  // ms: how late the clients' I/O threads ran what was posted to them
    std::size_t requests = 0;
    std::size_t pushes = 0;
    double cpuPer1000 = 0;  // ms of server CPU per 1,000 requests
    int failures = 0;
};

// One player: plays matches until stop, timing every request made inside the window. It runs as a
// state machine on its connection's I/O thread, so a question pushed to a thousand players wakes the
// clients' few I/O threads, not a thousand threads of their own. Like a player on a thread, it makes
// one request at a time and handles a push that comes meanwhile once the reply is in.
class Player {
  public:
    // firstQueue: how long it waits after creating its account before it first queues.
    Player(TestClient& client, std::string handle, std::chrono::milliseconds firstQueue,
           const std::atomic<bool>& measuring, const std::atomic<bool>& stop)
        : client(client), handle(std::move(handle)), firstQueue(firstQueue), measuring(measuring), stop(stop) {}

    void Start() {
        client.HandleFrames([this](std::string frame, Clock::time_point readAt) { Take(frame, readAt); });
        client.Post([this] {
            Ask("account/create", {{"handle", handle}}, [this](const Json& reply) {
                if (reply.value("type", "") != "account/created") ++failures;
                client.After(firstQueue, [this] {
                    ready = true;
                    Continue();
                });
            });
        });
    }

    // Whether a request is waiting for its reply.
    bool Waiting() const { return waiting; }

    // Read once the client is gone.
    Samples latencies;
    std::size_t pushes = 0;
    int failures = 0;

  private:
    // Sends a request; then runs with its reply.
    void Ask(const std::string& type, const Json& data, std::function<void(const Json&)> then) {
        asked = Clock::now();
        askedId = nextId++;
        onReply = std::move(then);
        waiting = true;
        client.Write(Json{{"id", askedId}, {"type", type}, {"data", data}}.dump());
    }

    void Take(const std::string& text, Clock::time_point readAt) {
        Json frame = Json::parse(text, nullptr, false);
        if (!frame.is_object()) return;
        if (waiting && frame.value("id", std::int64_t{-1}) == askedId) {
            waiting = false;
            if (measuring) {
                latencies.wire.push_back(
                    std::chrono::duration<double, std::milli>(readAt - client.LastWriteStarted()).count());
                latencies.waited.push_back(std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
            }
            std::exchange(onReply, {})(frame);
        } else {
            held.push_back(std::move(frame));
        }
        Continue();
    }

    // While no request waits: queues when not queued, else handles the pushes held, in order.
    void Continue() {
        while (ready && !waiting && !done && !stop) {
            if (!queued) {
                Ask("matchmaking/queue", {{"mode", 1}}, [this](const Json& reply) {
                    queued = reply.value("type", "") == "matchmaking/queued";
                    if (!queued) done = true;  // out of tickets
                });
                return;
            }
            if (held.empty()) return;
            const Json push = std::move(held.front());
            held.pop_front();
            Handle(push);
        }
    }

    void Handle(const Json& push) {
        if (measuring) ++pushes;
        const auto none = [](const Json&) {};
        const std::string type = push.value("type", "");
        const Json& data = push.contains("data") ? push["data"] : Json::object();
        if (type == "game/started") {
            game = data.value("id", std::int64_t{-1});
            Ask("game/join", {{"game", game}}, none);
        } else if (type == "game/pregame") {
            Ask("game/ready", {{"game", game}}, none);
        } else if (type == "game/question") {
            std::int64_t answer = 0;
            for (const auto& option : data["answers"])
                if (option.value("correct", 0) != 0) answer = option.value("id", std::int64_t{0});
            Ask("game/answer", {{"game", game}, {"answer", answer}}, [this, none](const Json&) {
                Ask("game/load", {{"game", game}}, none);  // the standings poll between rounds
            });
        } else if (type == "game/ad") {
            Ask("game/ad/finished", {{"game", game}}, none);
        } else if (type == "game/victory" || type == "game/finished" || type == "game/left") {
            queued = false;
        }
    }

    TestClient& client;
    const std::string handle;
    const std::chrono::milliseconds firstQueue;
    const std::atomic<bool>& measuring;
    const std::atomic<bool>& stop;
    // On the connection's I/O thread only, apart from waiting.
    std::atomic<bool> waiting{false};
    std::int64_t nextId = 1, askedId = 0, game = -1;
    Clock::time_point asked;
    std::function<void(const Json&)> onReply;
    std::deque<Json> held;  // pushes that came while a request waited
    bool ready = false;  // once its first wait is over
    bool queued = false, done = false;
};

// How matches begin. In step: every player queues at once, so the matches start together and, on
// the same timings, keep their rounds in step; the answers of all of them reach the server in the
// same few milliseconds. Spread: each match's ten players queue together, the matches one after the
// other over kSpread, as real matches start whenever their players come.
enum class Start { InStep, Spread };
constexpr auto kSpread = std::chrono::milliseconds(2000);
constexpr int kSeats = 10;  // Battle

// Every run makes new accounts: handles start with the load's name.
Level Run(const Testing::ServerProcess& server, StageReports& stages, const std::string& load,
          int connections, Start start) {
    Level level;
    ClientPool pool(ClientIoThreads());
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
    std::vector<std::unique_ptr<Player>> players;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        const auto match = static_cast<int>(i) / kSeats;
        const auto firstQueue = start == Start::InStep ? std::chrono::milliseconds(0)
                                                       : kSpread * match / std::max(1, connections / kSeats);
        players.push_back(std::make_unique<Player>(*clients[i], load + std::to_string(connections) + "_" +
                                                                    std::to_string(i),
                                                   firstQueue, measuring, stop));
        players.back()->Start();
    }
    // The first matches fill up after the queue wait; measure once play is under way.
    std::this_thread::sleep_for(std::chrono::seconds(2) +
                                (start == Start::Spread ? kSpread : std::chrono::milliseconds(0)));
    const double cpuBefore = CpuSeconds(server.Pid());
    stages.Take();
    pool.TakeLags();
    measuring = true;
    std::this_thread::sleep_for(kWindow);
    measuring = false;
    level.clientLag = pool.TakeLags();
    const double cpu = CpuSeconds(server.Pid()) - cpuBefore;
    level.stages = stages.Take();
    stop = true;
    // A request still out gets its reply; one that never comes is a failure.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    for (const auto& player : players)
        while (player->Waiting() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (std::size_t i = 0; i < clients.size(); ++i)
        if (players[i]->Waiting() || clients[i]->WaitClosed(std::chrono::milliseconds(0))) ++level.failures;
    // Closing a client waits for its handlers, so the players' figures are settled after it.
    clients.clear();

    for (const auto& player : players) {
        level.latencies.Add(player->latencies);
        level.failures += player->failures;
        level.pushes += player->pushes;
    }
    level.requests = level.latencies.wire.size();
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

// Both levels under one load; false on a failed run.
bool RunBoth(const Testing::ServerProcess& server, StageReports& stages, const std::string& load,
             const std::string& p99Target, Start start) {
    double p99At100 = 0, cpuAt100 = 0;
    for (const int connections : {100, 1000}) {
        const Level level = Run(server, stages, load, connections, start);
        if (level.failures || level.requests == 0) {
            std::fprintf(stderr, "%s, %d connections: %d failures, %zu requests\n", load.c_str(), connections,
                         level.failures, level.requests);
            return false;
        }
        const std::string name = "server_load." + load + "." + std::to_string(connections) + "_connections";
        const double p50 = Percentile(level.latencies.wire, 0.50);
        const double p99 = Percentile(level.latencies.wire, 0.99);
        Bench::Report(name + ".p50_latency", p50, "ms", "none; see p99");
        Bench::Report(name + ".p99_latency", p99, "ms", connections == 1000 ? p99Target : "baseline");
        Bench::Report(name + ".p99_latency_with_player_wakeups", Percentile(level.latencies.waited, 0.99),
                      "ms", "none; see p99");
        Bench::Report(name + ".client_io_lag_p99", Percentile(level.clientLag, 0.99), "ms",
                      "none; the bench's own share of p99");
        Bench::Report(name + ".server_cpu_per_1000_messages", level.cpuPer1000, "ms",
                      connections == 1000 ? "none; see ratio" : "baseline");
        Bench::Report(name + ".requests", static_cast<double>(level.requests), "in 8 s", "none");
        Bench::Report(name + ".pushes", static_cast<double>(level.pushes), "in 8 s", "none");
        std::istringstream groups(level.stages);
        std::string stage;
        double count = 0, stageP50 = 0, stageP99 = 0, stageMax = 0;
        char end = 0;
        while (groups >> stage >> count >> stageP50 >> stageP99 >> stageMax >> end) {
            Bench::Report(name + ".stage_" + stage + "_p50", stageP50 / 1000.0, "ms",
                          "none; where the time goes");
            Bench::Report(name + ".stage_" + stage + "_p99", stageP99 / 1000.0, "ms",
                          "none; where the time goes");
        }
        if (connections == 100) {
            p99At100 = p99;
            cpuAt100 = level.cpuPer1000;
        } else {
            Bench::Report("server_load." + load + ".p99_latency_ratio_1000_to_100",
                          p99 / std::max(p99At100, 1e-9), "x 100 connections", "<= 3");
            Bench::Report("server_load." + load + ".cpu_per_message_ratio_1000_to_100",
                          level.cpuPer1000 / std::max(cpuAt100, 1e-9), "x 100 connections", "<= 1.5");
        }
    }
    return true;
}

}  // namespace

int main() {
    if (!RaiseFileLimit(8192)) {
        std::fprintf(stderr, "cannot raise the open file limit to 8192\n");
        return 1;
    }
    // BENCH_SERVER_ARGS: more flags for the server ("--io-threads 8").
    const char* serverArgs = std::getenv("BENCH_SERVER_ARGS");
    Testing::ServerProcess server("", std::string("--stage-times ") + (serverArgs ? serverArgs : ""));
    if (!server.Start()) {
        std::fprintf(stderr, "the development server did not start\n");
        return 1;
    }
    StageReports stages(server);
    // The targets are the in-step figures'; the spread ones show what play that does not come in bursts
    // costs.
    if (!RunBoth(server, stages, "quiet", "< 20", Start::InStep)) return 1;
    if (!RunBoth(server, stages, "quiet_spread", "none; see ratio", Start::Spread)) return 1;
    if (const unsigned threads = Bench::BusyMachine::Threads(); threads > 0) {
        const Bench::BusyMachine busy(threads);
        if (!RunBoth(server, stages, "busy", "none; see ratio", Start::InStep)) return 1;
        if (!RunBoth(server, stages, "busy_spread", "none; see ratio", Start::Spread)) return 1;
    }
    return 0;
}
