// The server going away under a signed-in client, with real processes on loopback: killed outright
// and started again, or stopped (SIGSTOP) for what the client's clock counts as 20 s. The client signs
// in again by itself, without the run of failures that start-up reports as a lost connection.
//
// The heartbeat and the back-off run on the fake clock; the sockets are real. In the stopped case the
// fake clock is moved through 20 s while the server stays stopped for about a second of real time, so
// the attempt that the heartbeat's time-out starts is still waiting in the stopped server's backlog
// when it goes on. (In a real 20 s stop that attempt may reach its own 10 s time-out first and be
// retried after the next back-off step; the outcome is the same.) Both tests take under a second.

#include "integration/ServerLinkFixture.h"

#include <csignal>
#include <cstdio>

namespace {

using namespace std::chrono_literals;

class Reconnect : public Testing::ServerLinkFixture {
  protected:
    void SetUp() override {
        ServerLinkFixture::SetUp();
        auto& api = API::Instance();
        api.SetOnConnected([this](bool ok) {
            if (!ok) ++failures;
        });
        api.SetAuthorize([this, &api] {
            if (!account) {
                api.OnAuthorized(false);
                return;
            }
            APIMessage("account/auth", {{"userId", account->first}, {"token", account->second}})
                .Send([this, &api](const APIResponse& reply) {
                    const bool ok = !reply.isError && reply.type == "account/authorized";
                    if (ok) ++authorisations;
                    api.OnAuthorized(ok);
                });
        });
    }

    // Connected and signed in as a new guest.
    void SignIn() {
        ASSERT_TRUE(Connect(false));
        const auto created = CreateGuest("comeback");
        account.emplace(created["userId"].get<std::uint32_t>(), created["token"].get<std::string>());
        ASSERT_TRUE(Request("account/auth", {{"userId", account->first}, {"token", account->second}}));
        time->Advance(100ms);  // the first ping's pong
        ASSERT_TRUE(PumpUntil([] { return API::Instance().FailedAttempts() == 0; }));
    }

    // Runs frames with the fake clock following the real one, until signed in again; the time it took
    // from `start`.
    std::optional<std::chrono::milliseconds> UntilSignedInAgain(int before, std::chrono::seconds limit,
                                                                std::chrono::steady_clock::time_point start) {
        auto last = std::chrono::steady_clock::now();
        const bool done = PumpUntil(
            [&] {
                const auto now = std::chrono::steady_clock::now();
                time->Advance(std::chrono::duration_cast<std::chrono::milliseconds>(now - last));
                last = now;
                return authorisations > before;
            },
            limit);
        if (!done) return std::nullopt;
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                     start);
    }

    std::optional<std::pair<std::uint32_t, std::string>> account;
    std::atomic<int> authorisations{0};
    std::atomic<int> failures{0};
};

TEST_F(Reconnect, AfterTheServerIsKilledAndStartedAgainTheClientSignsInAgain) {
    SignIn();
    const int before = authorisations;
    const int port = server.GamePort(), imagePort = server.ImagePort();
    const auto killed = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(server.Pid(), SIGKILL), 0);
    server.Stop();  // reaps it
    ASSERT_TRUE(server.Start(port, imagePort)) << ServerLog();

    const auto took = UntilSignedInAgain(before, 30s, killed);
    ASSERT_TRUE(took) << ServerLog();
    std::printf("signed in again %lld ms after the kill (the restart included)\n",
                static_cast<long long>(took->count()));
    EXPECT_LT(failures, 10) << "start-up would have said the connection was lost";
}

TEST_F(Reconnect, AServerStoppedForTwentySecondsIsWaitedForWithoutConnectionLost) {
    SignIn();
    const int before = authorisations;
    ASSERT_EQ(::kill(server.Pid(), SIGSTOP), 0);
    // Twenty seconds on the client's clock: the heartbeat times out at about 12 s and a new attempt
    // waits in the stopped server's backlog.
    for (int step = 0; step < 200; ++step) {
        time->Advance(100ms);
        Platform::MainThreadQueue::Instance().Drain();
        WaitForNetwork();
    }
    EXPECT_EQ(authorisations, before);
    EXPECT_GE(sockets->created, 2) << "the time-out started a new attempt";
    const auto resumed = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(server.Pid(), SIGCONT), 0);

    const auto took = UntilSignedInAgain(before, 20s, resumed);
    ASSERT_TRUE(took) << ServerLog();
    std::printf("signed in again %lld ms after the server went on\n", static_cast<long long>(took->count()));
    EXPECT_LT(failures, 10) << "start-up would have said the connection was lost";
    EXPECT_LE(sockets->created, 4) << "no hammering while it was stopped";
}

}  // namespace
