// The client's connection against the real development server over TLS on loopback.
#include "ServerLinkFixture.h"

#include "platform/core/Log.h"

#include <mutex>
#include <vector>

using namespace std::chrono_literals;
using Testing::ServerLinkFixture;

namespace {

// Collects log lines so a test can look for the ones the connection writes.
class LogLines {
public:
    // The observer captures this, so the destructor has to remove it by the id kept here;
    // otherwise a later log line would write to a dead object.
    LogLines() {
        id = Platform::Log::AddObserver([this](Platform::LogLevel, const std::string& line) {
            std::lock_guard guard(lock);
            lines.push_back(line);
        });
    }
    ~LogLines() { Platform::Log::RemoveObserver(id); }
    // Looks for the text anywhere within a line, among the lines logged since construction. It
    // takes the lock the observer takes, so a line logged meanwhile from another thread cannot
    // disturb the loop.
    bool Contains(const std::string& text) {
        std::lock_guard guard(lock);
        for (const auto& line : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

private:
    int id;
    std::mutex lock;
    std::vector<std::string> lines;
};

}  // namespace

TEST_F(ServerLinkFixture, CreatedAccountLoadsItsOwnPrivateProfileButOnlyThePublicPartOfOthers) {
    ASSERT_TRUE(Connect());
    const auto other = CreateGuest("other_player");
    const auto self = CreateGuest("self_player");  // the connection is now this account's
    ASSERT_TRUE(self.contains("token") && self["token"].is_string() && !self["token"].get<std::string>().empty());

    // The connection belongs to the second guest, so asking for that id must bring the private
    // members, and the same request for the first guest's id must succeed without them.
    auto own = Request("account/load", {{"accountId", self["userId"]}});
    ASSERT_TRUE(own && !own->isError) << own->raw;
    EXPECT_EQ(own->data.at("name"), "self_player");
    for (const char* member : {"gems", "logic", "tickets", "lastTicket", "plusExpiry", "skips", "surveys", "reduces",
                               "retries", "onlineFriends"})
        EXPECT_TRUE(own->data.count(member)) << member;

    auto theirs = Request("account/load", {{"accountId", other["userId"]}});
    ASSERT_TRUE(theirs && !theirs->isError) << theirs->raw;
    EXPECT_EQ(theirs->data.at("name"), "other_player");
    for (const char* member : {"id", "exp", "games", "wins", "totalScore"}) EXPECT_TRUE(theirs->data.count(member));
    for (const char* member : {"gems", "logic", "tickets", "lastTicket", "plusExpiry", "skips", "onlineFriends"})
        EXPECT_FALSE(theirs->data.count(member)) << member;

    // An id without an account has to come back as an error reply, not as a profile with members
    // left out.
    auto missing = Request("account/load", {{"accountId", 999999}});
    ASSERT_TRUE(missing && missing->isError);
    EXPECT_EQ(missing->error, "account/invalid");
}

TEST_F(ServerLinkFixture, LoginTakesTheRightPasswordOnlyAndTheLogShowsNoToken) {
    // Collecting starts before the connection is made, so every message of the test is covered by
    // the token check at the end.
    LogLines log;
    ASSERT_TRUE(Connect());
    const auto guest = CreateGuest("regular");
    // Registers the guest that the connection is signed in as; the login below must therefore lead
    // back to that guest's userId.
    auto registered = Request("account/register", {{"firstName", "Ada"},
                                                   {"lastName", "Quill"},
                                                   {"email", "ada@example.com"},
                                                   {"password", "correct horse"},
                                                   {"dob", "1990-05-17 00:00:00"}});
    ASSERT_TRUE(registered && !registered->isError) << registered->raw;

    auto wrong = Request("account/login", {{"email", "ada@example.com"}, {"password", "wrong horse"}});
    ASSERT_TRUE(wrong.has_value());
    EXPECT_TRUE(wrong->isError);

    auto right = Request("account/login", {{"email", "ada@example.com"}, {"password", "correct horse"}});
    ASSERT_TRUE(right && !right->isError) << right->raw;
    // The values in data are strings, while the created account's userId is a JSON number; dump()
    // turns a number such as 7 into "7" for the comparison.
    EXPECT_EQ(right->data.at("userId"), guest["userId"].dump());
    EXPECT_EQ(right->data.at("registered"), "True");
    const std::string token = right->data.at("token");
    // An empty token would be found in any line, so the search below would say nothing about a
    // leak.
    ASSERT_FALSE(token.empty());
    // Shows that received messages are logged at all; without it the next check would also pass on
    // a log that had recorded nothing.
    EXPECT_TRUE(log.Contains("Recieved Message: "));
    EXPECT_FALSE(log.Contains(token));
}

TEST_F(ServerLinkFixture, AfterAServerRestartTheClientReconnectsReauthorisesAndItsHandlersStillFire) {
    auto& api = API::Instance();
    std::atomic<int> authorisations{0};
    std::optional<std::pair<std::uint32_t, std::string>> account;
    std::vector<std::string> announcements;

    // Runs when a connection made without skipAuth needs signing in. On the first connection there
    // is no account yet, so it answers false and CreateGuest signs in instead; after the restart
    // it sends the stored credentials.
    api.SetAuthorize([&] {
        if (!account) {
            api.OnAuthorized(false);
            return;
        }
        APIMessage("account/auth", {{"userId", account->first}, {"token", account->second}})
            .Send([&](const APIResponse& reply) {
                const bool ok = !reply.isError && reply.type == "account/authorized";
                if (ok) ++authorisations;
                api.OnAuthorized(ok);
            });
    });
    // Registered once, before the restart, so the announcement at the end proves that handlers
    // outlive the socket they were first used on.
    ASSERT_TRUE(api.RegisterHandler("server/message", [&](const APIResponse& push) {
        announcements.push_back(push.data.count("message") ? push.data.at("message") : "");
    }));

    ASSERT_TRUE(Connect(false));
    const auto created = CreateGuest("restarted");
    account.emplace(created["userId"].get<std::uint32_t>(), created["token"].get<std::string>());

    // The ports are read before the stop and given to the new process, because the client goes on
    // trying the address it was first given.
    const int port = server.GamePort(), imagePort = server.ImagePort();
    server.Stop();
    ASSERT_TRUE(server.Start(port, imagePort)) << ServerLog();

    // Whether the dropped socket reports an error (reconnect at once) or goes silent (the heartbeat
    // notices), the client must come back by itself.
    ASSERT_TRUE(PumpUntil([&] {
        // Tested before the clock moves, so fake time stops once the client is signed in. Each
        // frame adds a fake second but pauses only about 2 ms, so time-outs and back-off steps
        // pass quickly while the sockets still get real time.
        if (authorisations > 0) return true;
        time->Advance(1000ms);
        return false;
    })) << ServerLog();

    server.Console("message Back after maintenance");
    ASSERT_TRUE(PumpUntil([&] { return !announcements.empty(); })) << ServerLog();
    EXPECT_EQ(announcements.front(), "Back after maintenance");

    // Only an account's own profile has gems, so finding them shows that the new connection is
    // signed in as the old account.
    auto load = Request("account/load", {{"accountId", account->first}});
    ASSERT_TRUE(load && !load->isError);
    EXPECT_TRUE(load->data.count("gems"));
}

TEST_F(ServerLinkFixture, ByeClosesTheConnectionForGood) {
    ASSERT_TRUE(Connect());
    time->RunDue();  // the heartbeat's first ping
    CreateGuest("leaving");
    const int socketsBefore = sockets->created;

    server.Console("bye");
    ASSERT_TRUE(PumpUntil([] { return !API::Instance().IsConnected(); }));
    // Thirty fake seconds are well past the heartbeat's time-out, and each step drains the queue
    // so that work posted by a timer runs. A reconnect would show as a higher socket count even if
    // it never succeeded.
    for (int second = 0; second < 30; ++second) {
        time->Advance(1000ms);
        Platform::MainThreadQueue::Instance().Drain();
    }
    EXPECT_EQ(sockets->created, socketsBefore);
    EXPECT_FALSE(API::Instance().IsConnected());
}

// One way for a certificate to be unacceptable: serverArgs changes what the server presents,
// foreignCa changes which authority the client trusts.
struct RefusedCertificate {
    const char* name;
    const char* serverArgs;
    bool foreignCa;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const RefusedCertificate& param, std::ostream* out) { *out << param.name; }

// Does not build on ServerLinkFixture, whose SetUp starts a server without arguments and trusts
// that server's own CA.
class RefusedCertificateTest : public ::testing::TestWithParam<RefusedCertificate> {};

TEST_P(RefusedCertificateTest, TheConnectionIsRefusedAndReportedAsAnError) {
    const auto& param = GetParam();
    auto time = Testing::FakeTime::Install();
    Testing::ServerProcess server("", param.serverArgs);
    ASSERT_TRUE(server.Start());
    std::string caFile = server.CaFile();
    Testing::ServerProcess stranger;
    if (param.foreignCa) {
        ASSERT_TRUE(stranger.Start());  // another server's CA: valid, but not the one that signed
        caFile = stranger.CaFile();
        stranger.Stop();
    }
    Platform::Settings::Instance().Set("caFile", caFile);

    LogLines log;
    std::vector<bool> connects;
    auto& api = Quarvel::API::API::Instance();
    api.SetOnConnected([&](bool ok) { connects.push_back(ok); });
    api.Connect(server.Uri(), true);
    // The result arrives through the main-thread queue, so the loop drains it until the first
    // callback or 20 s of real time; the fake clock stands still.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (connects.empty() && std::chrono::steady_clock::now() < deadline) {
        Platform::MainThreadQueue::Instance().Drain();
        struct timespec pause{0, 2'000'000};
        nanosleep(&pause, nullptr);
    }
    ASSERT_FALSE(connects.empty());
    EXPECT_FALSE(connects.front());
    EXPECT_FALSE(api.IsConnected());
    EXPECT_TRUE(log.Contains("API Server connect error: "));
    // The callback refers to the local vector, so it is taken out before that goes out of scope.
    api.SetOnConnected(nullptr);
    api.Disconnect(false);
}

// In the first case the authority is trusted but the host name does not match; in the second the
// signer is unknown. Each must be enough for a refusal by itself.
INSTANTIATE_TEST_SUITE_P(Certificates, RefusedCertificateTest,
                         ::testing::Values(RefusedCertificate{"OtherHostName", "--cert-names example.invalid", false},
                                           RefusedCertificate{"UnknownAuthority", "", true}),
                         [](const auto& info) { return std::string(info.param.name); });
