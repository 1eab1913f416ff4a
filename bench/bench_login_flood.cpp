// Login flood: 170 logins sent at once on one connection that has not signed in, beside a signed-in
// player who pings the server the whole time. Reported: the player's p99 ping round trip under the
// flood as a ratio to its p99 without one (measured in turns with it, in the same run), how long the
// flood took to be answered, and how long a refused login for an unknown e-mail takes beside one
// for a known e-mail (both should take the same time: the time must not tell which e-mails exist).
#include "BenchReport.h"
#include "TestClient.h"
#include "support/ServerProcess.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using ServerTesting::Json;
using ServerTesting::TestClient;
using Clock = std::chrono::steady_clock;

constexpr int kFlood = 170;
constexpr int kFloods = 5;
constexpr int kQuietPings = 1000;
constexpr const char* kEmail = "flooded@example.com";

double Ms(Clock::duration elapsed) {
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

// One ping round trip in ms, or a negative value when no pong came.
double Ping(TestClient& player) {
    const auto start = Clock::now();
    player.SendText("ping");
    const auto reply = player.Next(std::chrono::seconds(30));
    return reply == "pong" ? Ms(Clock::now() - start) : -1;
}

// Sends the flood on a fresh connection while the player pings; returns the player's round trips
// and sets answeredMs to the time until the flood's last answer came.
std::vector<double> Flood(const Testing::ServerProcess& server, TestClient& player, double& answeredMs,
                          bool& failed) {
    TestClient flooder(server.GamePort(), server.CaFile());
    if (!flooder.Connected()) {
        failed = true;
        return {};
    }
    std::atomic<bool> done{false};
    const auto start = Clock::now();
    std::thread flood([&] {
        for (int id = 1; id <= kFlood; ++id)
            flooder.SendText(Json({{"id", id},
                                   {"type", "account/login"},
                                   {"data", {{"email", kEmail}, {"password", "guess" + std::to_string(id)}}}})
                                 .dump());
        int answered = 0;
        while (answered < kFlood && flooder.Next(std::chrono::seconds(60))) ++answered;
        answeredMs = Ms(Clock::now() - start);
        if (answered < kFlood) failed = true;
        done = true;
    });
    std::vector<double> trips;
    while (!done) {
        const double trip = Ping(player);
        if (trip < 0) {
            failed = true;
            break;
        }
        trips.push_back(trip);
    }
    flood.join();
    return trips;
}

// The time of one refused login on a fresh connection (each connection has a few checks to spend).
double LoginMs(const Testing::ServerProcess& server, const std::string& email) {
    TestClient client(server.GamePort(), server.CaFile());
    const auto start = Clock::now();
    const Json reply = client.Request("account/login", {{"email", email}, {"password", "not it"}});
    return reply.value("error", "") == "account/credentials" ? Ms(Clock::now() - start) : -1;
}

}  // namespace

int main() {
    Testing::ServerProcess server;
    if (!server.Start()) {
        std::fprintf(stderr, "the development server did not start\n");
        return 1;
    }
    TestClient player(server.GamePort(), server.CaFile());
    const Json created = player.Request("account/create", {{"handle", "Pinger"}});
    const Json registered = player.Request("account/register", {{"firstName", "Pin"},
                                                                {"lastName", "Ger"},
                                                                {"email", kEmail},
                                                                {"password", "secret1"},
                                                                {"dob", "1990-01-01 00:00:00"}});
    if (created.value("type", "") != "account/created" ||
        registered.value("type", "") != "account/registered") {
        std::fprintf(stderr, "the player could not sign in: %s %s\n", created.dump().c_str(),
                     registered.dump().c_str());
        return 1;
    }

    // Quiet and flooded stretches take turns, so that both meet the same load of the machine.
    std::vector<double> quiet, flooded;
    double answeredMs = 0, slowest = 0;
    bool failed = false;
    for (int i = 0; i < kFloods && !failed; ++i) {
        for (int ping = 0; ping < kQuietPings; ++ping) quiet.push_back(Ping(player));
        failed = std::any_of(quiet.begin(), quiet.end(), [](double trip) { return trip < 0; });
        const auto trips = Flood(server, player, answeredMs, failed);
        flooded.insert(flooded.end(), trips.begin(), trips.end());
        slowest = std::max(slowest, answeredMs);
    }
    if (failed || flooded.empty()) {
        std::fprintf(stderr, "the flood or the player's pings went unanswered\n");
        return 1;
    }

    std::vector<double> known, unknown;
    for (int i = 0; i < 8; ++i) {
        known.push_back(LoginMs(server, kEmail));
        unknown.push_back(LoginMs(server, "nobody" + std::to_string(i) + "@example.com"));
    }
    if (std::any_of(known.begin(), known.end(), [](double ms) { return ms < 0; }) ||
        std::any_of(unknown.begin(), unknown.end(), [](double ms) { return ms < 0; })) {
        std::fprintf(stderr, "a login was not refused as expected\n");
        return 1;
    }

    const double quietP99 = Percentile(quiet, 0.99);
    const double floodP99 = Percentile(flooded, 0.99);
    Bench::Report("login_flood.ping_p99_quiet", quietP99, "ms", "baseline");
    Bench::Report("login_flood.ping_p99_flooded", floodP99, "ms", "none; see ratio");
    Bench::Report("login_flood.ping_p99_ratio_flooded_to_quiet", floodP99 / std::max(quietP99, 1e-9),
                  "x quiet", "<= 2");
    Bench::Report("login_flood.pings_during_floods", static_cast<double>(flooded.size()), "pings", "none");
    Bench::Report("login_flood.slowest_flood_answered", slowest, "ms", "none");
    Bench::Report("login_flood.unknown_to_known_email_login_ratio",
                  Percentile(unknown, 0.5) / std::max(Percentile(known, 0.5), 1e-9), "x known e-mail",
                  "about 1");
    return 0;
}
