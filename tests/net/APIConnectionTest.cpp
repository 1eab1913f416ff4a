// The connection's life: opening and authorization, the heartbeat and its timeout, "bye", socket
// errors, reconnection with its back-off and its limit, sending while disconnected, and what reaches
// the log.
#include "ServerLinkFixture.h"
#include "net/DataReader.h"

#include <optional>

using Quarvel::API::APIMessage;
using Quarvel::API::APIResponse;
using Quarvel::API::DataReader;
using namespace std::chrono_literals;

namespace {

// Runs the connection against sockets from a fake factory and a clock moved by hand. A test plays
// the server by opening, failing or feeding the latest socket; the connection queues most of the
// handling for the main thread, and Drain runs that queue. Heartbeats and retries hang on timers,
// so they happen only when the clock advances. The results are read from the sockets made, the
// frames sent, the log lines and two separate counts, of reconnect attempts and of failures.
class APIConnectionTest : public Testing::ServerLinkFixture {
  protected:
    static std::size_t Count(const std::vector<std::string>& frames, const std::string& frame) {
        return std::count(frames.begin(), frames.end(), frame);
    }
    // The longest first wait after a failure (the base and its quarter of jitter).
    static constexpr auto FirstRetryAtMost = Quarvel::API::API::RetryBase * 5 / 4;

    // Moves the clock in small steps, running frames, until a new socket is made; the time it took.
    std::optional<std::chrono::milliseconds> UntilNextSocket(std::chrono::milliseconds limit = 20s) {
        // Only sockets made after this call count. The queue is drained before each look, so a
        // socket due at once gives 0 ms. One made by a timer is noticed within a step of 10 ms,
        // which is why callers allow 10 ms either way.
        const std::size_t before = factory->Count();
        for (std::chrono::milliseconds waited{0}; waited <= limit; waited += 10ms) {
            Drain();
            if (factory->Count() > before) return waited;
            time->Advance(10ms);
        }
        // An empty result means that no socket came within the limit; callers assert on it before
        // reading the time.
        return std::nullopt;
    }
};

TEST_F(APIConnectionTest, OpeningReportsConnectedThenAuthorizes) {
    std::vector<std::string> calls;
    Api().SetOnConnected([&](bool ok) { calls.push_back(ok ? "connected" : "failed"); });
    Api().SetAuthorize([&] { calls.push_back("authorize"); });
    Api().SetAuthResult([&](bool ok) { calls.push_back(ok ? "authorized" : "refused"); });

    Api().Connect(Uri, false);
    auto socket = factory->Last();
    EXPECT_TRUE(socket->OpenCalled());
    EXPECT_EQ(socket->uri, Uri);
    // Connect only asks the socket to open; the connection counts as open once the socket says so.
    EXPECT_FALSE(Api().IsConnected());
    socket->Open();
    EXPECT_TRUE(Api().IsConnected());
    EXPECT_TRUE(calls.empty()) << "callbacks run on the main thread only";
    Drain();
    // The authorize action here only records its call, so the test itself supplies the outcome
    // that a real one would report after the server's reply.
    Api().OnAuthorized(true);

    EXPECT_EQ(calls, (std::vector<std::string>{"connected", "authorize", "authorized"}));
}

TEST_F(APIConnectionTest, SkipAuthReportsAuthorizedAtOnce) {
    std::vector<bool> results;
    int authorizeCalls = 0;
    Api().SetAuthorize([&] { ++authorizeCalls; });
    Api().SetAuthResult([&](bool ok) { results.push_back(ok); });

    ConnectAndOpen(true);

    // The action is registered but passed over, and success is reported without a call to
    // OnAuthorized.
    EXPECT_EQ(authorizeCalls, 0);
    EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(APIConnectionTest, OpeningWithoutAnAuthorizeActionLogsTheError) {
    ConnectAndOpen(false);
    EXPECT_EQ(Lines(Platform::LogLevel::Error),
              std::vector<std::string>{
                  "Connection was successful, but no authorization command was registered - if "
                  "this is intentional, use skipAuth when calling Connect. Otherwise, you must "
                  "use SetAuthorize!"});
}

TEST_F(APIConnectionTest, AnOpenWithoutHandshakeStartsNothing) {
    int connected = 0;
    Api().SetOnConnected([&](bool) { ++connected; });
    Api().Connect(Uri, true);
    factory->Last()->Open(false);
    Drain();

    EXPECT_FALSE(Api().IsConnected());
    // No timer means that no heartbeat was started for this socket.
    EXPECT_EQ(time->ActiveTimers(), 0u);
    EXPECT_EQ(connected, 0);
}

TEST_F(APIConnectionTest, SilentServerTimesOutAtTheTickNearTwelveSeconds) {
    auto socket = ConnectAndOpen();
    time->RunDue();
    EXPECT_EQ(socket->Sent(), std::vector<std::string>{"ping"}) << "the first ping goes out at once";

    // One millisecond short of twelve seconds: pings have gone out every three seconds, four in
    // all, and the silence is not yet long enough.
    time->Advance(11999ms);
    EXPECT_EQ(Count(socket->Sent(), "ping"), 4u);  // 0, 3, 6 and 9 s
    EXPECT_EQ(CountLines("Connection Timed Out"), 0u);
    EXPECT_EQ(factory->Count(), 1u);

    // The tick at twelve seconds sends a fifth ping and also declares the time-out, closing the
    // socket.
    time->Advance(1ms);
    EXPECT_EQ(Count(socket->Sent(), "ping"), 5u);
    EXPECT_EQ(Lines(Platform::LogLevel::Warning),
              std::vector<std::string>{"Connection Timed Out... Reconnecting..."});
    EXPECT_TRUE(socket->Closed());
    // An attempt is counted when the retry is scheduled, before its socket exists.
    EXPECT_EQ(Api().ReconnectAttempts(), 1);
    EXPECT_EQ(time->ActiveTimers(), 1u) << "the timed-out heartbeat is released; only the retry waits";

    // A timeout is a failure like any other: the retry waits its back-off.
    const auto waited = UntilNextSocket();
    ASSERT_TRUE(waited);
    // With a base of 250 ms and up to a quarter more, the wait lies between 250 and 312 ms; the
    // slack for the stepping makes that 240 to 322.
    EXPECT_GE(*waited, Quarvel::API::API::RetryBase - 10ms);
    EXPECT_LE(*waited, FirstRetryAtMost + 10ms);
    EXPECT_EQ(factory->Last()->uri, Uri);
    // The retry's timer is spent, and the new socket gets a heartbeat only when it opens, as the
    // next check shows.
    EXPECT_EQ(time->ActiveTimers(), 0u);

    factory->Last()->Open();
    EXPECT_EQ(time->ActiveTimers(), 1u);
}

TEST_F(APIConnectionTest, PongKeepsTheConnectionAliveAndIsNeitherLoggedNorDispatched) {
    auto socket = ConnectAndOpen();
    time->Advance(9000ms);
    socket->Receive("pong");
    // The pong is used up on arrival and never reaches the main thread's queue, so it counts even
    // when no frame runs.
    EXPECT_EQ(Platform::MainThreadQueue::Instance().Pending(), 0u);
    EXPECT_EQ(CountLines("pong"), 0u);

    // The twelve seconds run from the last pong and not from the opening: 9 + 12 = 21 s, which is
    // again a heartbeat tick.
    time->Advance(11999ms);  // up to 20.999 s: the last pong was 12 s ago only at 21 s
    EXPECT_EQ(CountLines("Connection Timed Out"), 0u);
    time->Advance(1ms);
    EXPECT_EQ(CountLines("Connection Timed Out"), 1u);
}

TEST_F(APIConnectionTest, ByeClosesAndStopsTheHeartbeatWithoutReconnecting) {
    auto socket = ConnectAndOpen();
    socket->Receive("bye");

    EXPECT_TRUE(socket->Closed());
    EXPECT_FALSE(Api().IsConnected());
    EXPECT_EQ(time->ActiveTimers(), 0u);
    // A minute is far longer than any retry wait, so a reconnection scheduled by "bye" would show
    // here.
    time->Advance(60s);
    Drain();
    EXPECT_EQ(factory->Count(), 1u);

    // After "bye" it takes a send to bring the connection back, and the new socket is made within
    // that call, without a drain or a step of the clock.
    APIMessage("friend/list").Send();
    EXPECT_EQ(CountLines("Failed to send message - web socket isn't open yet! Attempting to reconnect..."),
              1u);
    EXPECT_EQ(factory->Count(), 2u);
}

TEST_F(APIConnectionTest, PeerCloseWithoutByeLeavesTheHeartbeatToNotice) {
    auto socket = ConnectAndOpen();
    socket->PeerClose();
    Drain();
    // A close by the peer alone changes nothing here: IsConnected stays true until the heartbeat
    // misses its pongs, up to twelve seconds later.
    EXPECT_TRUE(Api().IsConnected());
    EXPECT_EQ(factory->Count(), 1u);

    time->Advance(12s);
    EXPECT_EQ(CountLines("Connection Timed Out"), 1u);
    EXPECT_TRUE(UntilNextSocket());
}

TEST_F(APIConnectionTest, SocketErrorIsReportedAndReconnectsWithTheCounterReset) {
    std::vector<bool> connectedCalls;
    Api().SetOnConnected([&](bool ok) { connectedCalls.push_back(ok); });
    auto socket = ConnectAndOpen();
    // Two reconnects bring the sockets to three and the attempts to two, so the 1 expected below
    // can only come from a reset followed by the newly scheduled retry.
    Api().Reconnect();
    Api().Reconnect();
    factory->Last()->Fail("certificate verify failed", "unable to get local issuer certificate");
    EXPECT_EQ(factory->Count(), 3u) << "the error is handled on the main thread";
    Drain();

    EXPECT_EQ(Lines(Platform::LogLevel::Error),
              std::vector<std::string>{"API Server connect error: certificate verify failed IE: unable to "
                                       "get local issuer certificate"});
    // The true is from the first opening and the false from the error. The two reconnects never
    // opened, so they reported nothing.
    EXPECT_EQ(connectedCalls, (std::vector<bool>{true, false}));
    EXPECT_EQ(Api().ReconnectAttempts(), 1);
    EXPECT_EQ(Api().FailedAttempts(), 1);
    EXPECT_EQ(time->ActiveTimers(), 2u) << "the heartbeat survives a socket error, beside the retry";
    EXPECT_TRUE(UntilNextSocket());
    EXPECT_EQ(factory->Count(), 4u);
}

TEST_F(APIConnectionTest, EventsOfAReplacedSocketAreIgnored) {
    int connectedCalls = 0;
    Api().SetOnConnected([&](bool) { ++connectedCalls; });
    Api().Connect(Uri, true);
    auto first = factory->Last();
    Api().Connect(Uri, true);
    auto second = factory->Last();
    EXPECT_TRUE(first->Closed());

    // The first socket was replaced by the second Connect, so none of its events may count, not
    // even an opening.
    first->Fail("old failure");
    first->Open();
    first->Receive(R"({"type":"server/message"})");
    Drain();
    EXPECT_EQ(factory->Count(), 2u);
    EXPECT_FALSE(Api().IsConnected());
    EXPECT_EQ(connectedCalls, 0);
    EXPECT_EQ(CountLines("old failure"), 0u);

    // Reported by the current socket, but replaced before the main thread handled it.
    second->Fail("late failure");
    second->Open();
    Api().Connect(Uri, true);
    // The failure was queued while the second socket was current, and by now the third has taken
    // over. The check for the current socket is thus needed when the queue runs, not just when the
    // event comes in.
    Drain();
    EXPECT_EQ(factory->Count(), 3u);
    EXPECT_EQ(connectedCalls, 0);
    EXPECT_EQ(CountLines("late failure"), 0u);
}

TEST_F(APIConnectionTest, TheEleventhReconnectOpensNothingUntilAHeartbeatTimeoutResetsTheCount) {
    ConnectAndOpen();
    // Connect made the first socket, so the i-th reconnect brings the total to 1 + i and closes
    // the one before it, at index i - 1.
    for (int i = 1; i <= 10; ++i) {
        Api().Reconnect();
        EXPECT_EQ(factory->Count(), 1u + i);
        EXPECT_TRUE(factory->At(i - 1)->Closed());
    }
    // Past the limit of ten, a reconnect still closes the current socket and still counts, but
    // opens no other: 11 attempts, 11 sockets.
    Api().Reconnect();
    EXPECT_EQ(factory->Count(), 11u);
    EXPECT_TRUE(factory->Last()->Closed());
    EXPECT_EQ(Api().ReconnectAttempts(), 11);

    // The heartbeat kept running through the retries; its timeout starts over, after its back-off.
    time->Advance(12s);
    // The time-out clears the count of 11 and then counts its own retry, which gives 1 and makes
    // room for new sockets.
    EXPECT_EQ(Api().ReconnectAttempts(), 1);
    EXPECT_TRUE(UntilNextSocket());
    EXPECT_EQ(factory->Count(), 12u);
    EXPECT_FALSE(factory->Last()->Closed());
}

TEST_F(APIConnectionTest, SendsWhileDisconnectedWaitForTheConnectionAndGoOutInOrderAfterAuthorization) {
    std::int32_t authId = 0;
    // The sign-in is itself a message, and it must go out before authorization while the others
    // are held back; its reply is what calls OnAuthorized. The id is kept so that the test can
    // answer it.
    Api().SetAuthorize([&] {
        APIMessage auth("account/auth", {{"userId", 7}, {"token", "t"}});
        authId = auth.Id();
        auth.Send([](const APIResponse& r) { Quarvel::API::API::Instance().OnAuthorized(!r.isError); });
    });
    Api().Connect(Uri, false);
    auto first = factory->Last();
    first->Fail("refused");
    Drain();  // a retry waits its back-off
    std::vector<std::int32_t> replies;
    std::vector<APIMessage> sent;
    for (const char* type : {"friend/list", "leaderboard/load", "game/categories"}) {
        sent.emplace_back(type);
        // The id is copied into the callback, since sent keeps growing and its last element would
        // be another message by the time a reply comes.
        sent.back().Send([&, id = sent.back().Id()](const APIResponse&) { replies.push_back(id); });
    }
    EXPECT_EQ(CountLines("Failed to send message - web socket isn't open yet! Attempting to reconnect..."),
              3u);
    EXPECT_EQ(factory->Count(), 1u) << "sends join the reconnection under way instead of starting more";
    // Running what is due now must not set off the retry, whose wait has not passed.
    time->RunDue();
    Drain();
    EXPECT_EQ(factory->Count(), 1u) << "and do not hurry it";

    ASSERT_TRUE(UntilNextSocket());
    auto socket = factory->Last();
    socket->Open();
    Drain();
    const std::string authFrame =
        R"({"id":)" + std::to_string(authId) + R"(,"type":"account/auth","data":{"userId":7,"token":"t"}})";
    EXPECT_EQ(socket->Sent(), std::vector<std::string>{authFrame}) << "nothing before authorization";

    // The reply is matched to the sign-in by its id and reports success, which releases the three
    // waiting messages in the order they were sent, with a single log line for all of them.
    socket->Receive(R"({"id":)" + std::to_string(authId) + R"(,"type":"account/authorized"})");
    Drain();
    EXPECT_EQ(CountLines("Successfully reconnected - sending message..."), 1u);
    EXPECT_EQ(socket->Sent(), (std::vector<std::string>{authFrame, sent[0].message.dump(),
                                                        sent[1].message.dump(), sent[2].message.dump()}));

    for (const auto& request : sent)
        socket->Receive(R"({"id":)" + std::to_string(request.Id()) + R"(,"type":"ok"})");
    Drain();
    EXPECT_EQ(replies, (std::vector<std::int32_t>{sent[0].Id(), sent[1].Id(), sent[2].Id()}))
        << "the resent requests keep their ids";
}

TEST_F(APIConnectionTest, TheRetryWaitDoublesFromAQuarterSecondToEightSecondsWithAQuarterOfJitter) {
    using Quarvel::API::API;
    struct Row {
        int failures;
        std::int64_t least, most;
    };
    // The wait is 250 ms doubled for each failure after the first and capped at 8'000, plus up to
    // a quarter: three failures give 1'000 to 1'250. A quarter of 250 is 62.5, cut to 62, hence
    // 312. No failures means no wait, and 40 must stay at the cap instead of overflowing.
    for (const Row& row : {Row{0, 0, 0}, Row{1, 250, 312}, Row{2, 500, 625}, Row{3, 1000, 1250},
                           Row{5, 4000, 5000}, Row{6, 8000, 10000}, Row{40, 8000, 10000}}) {
        std::int64_t low = INT64_MAX, high = 0;
        // The jitter is random, so many draws are taken and the extremes compared with the bounds;
        // the row with no range is left out of the jitter check.
        for (int i = 0; i < 200; ++i) {
            const auto wait = API::RetryDelay(row.failures).count();
            low = std::min(low, wait);
            high = std::max(high, wait);
        }
        EXPECT_GE(low, row.least) << row.failures << " failures";
        EXPECT_LE(high, row.most) << row.failures << " failures";
        if (row.most > row.least) {
            EXPECT_GT(high, low) << "the wait is jittered after " << row.failures;
        }
    }
}

TEST_F(APIConnectionTest, AThirtySecondOutageIsRetriedAtTheBackOffAndAPongStartsItOver) {
    std::vector<bool> connected;
    Api().SetOnConnected([&](bool ok) { connected.push_back(ok); });
    auto socket = ConnectAndOpen();
    socket->Receive("pong");
    // From now on every attempt is refused at once, for 30 s.
    const auto start = time->SteadyMillis();
    factory->Last()->Fail("Connection lost");
    while (time->SteadyMillis() - start < 30'000) {
        Drain();
        factory->Last()->Fail("refused");
        Drain();
        // Without a new socket the loop ends, and the counts below decide the result.
        if (!UntilNextSocket(30s)) break;
    }
    // The shortest waits are 0.25, 0.5, 1, 2, 4, 8 and 8 s, 23.75 s together, so fewer than ten
    // failures fit into 30 s.
    const int failures = static_cast<int>(std::count(connected.begin(), connected.end(), false));
    EXPECT_GE(failures, 6) << "it kept trying";
    EXPECT_LT(failures, 10) << "fewer failures than start-up takes for a lost connection";
    EXPECT_LE(factory->Count(), 12u) << "no hammering";

    factory->Last()->Open();
    Drain();
    // The pong is the sign of a working connection that clears the failures, so the next loss
    // waits the short first time again instead of about eight seconds.
    factory->Last()->Receive("pong");
    EXPECT_EQ(Api().FailedAttempts(), 0);
    factory->Last()->Fail("lost again");
    const auto waited = UntilNextSocket();
    ASSERT_TRUE(waited);
    EXPECT_LE(*waited, FirstRetryAtMost + 10ms) << "the back-off started over";
}

TEST_F(APIConnectionTest, TheFirstAuthorizationOutcomeReachesStartUpEvenAfterReconnections) {
    std::vector<bool> results;
    Api().SetAuthorize([] {});
    Api().SetAuthResult([&](bool ok) { results.push_back(ok); });
    Api().Connect(Uri, false);
    for (int i = 0; i < 3; ++i) {
        factory->Last()->Fail("refused");
        ASSERT_TRUE(UntilNextSocket());
    }
    factory->Last()->Open();
    Drain();
    // Three failed connections came first, yet this is the first outcome of an authorization, so
    // it still has to reach the callback.
    Api().OnAuthorized(false);
    EXPECT_EQ(results, std::vector<bool>{false});

    // Later sign-ins are the reconnection's: start-up is not told again.
    factory->Last()->Fail("lost");
    ASSERT_TRUE(UntilNextSocket());
    factory->Last()->Open();
    Drain();
    Api().OnAuthorized(true);
    // The later success is not passed on, so the list still holds just the first outcome.
    EXPECT_EQ(results, std::vector<bool>{false});
}

TEST_F(APIConnectionTest, SecretsAreMaskedInTheLogButReachTheCallbackIntact) {
    auto socket = ConnectAndOpen();
    std::optional<APIResponse> reply;
    APIMessage("account/login", {{"email", "a@b.c"}, {"password", "pw-9431"}})
        .Send([&](const APIResponse& r) { reply = r; });
    // The id must be the one the login was sent with, 1 as the log shows, or the reply would not
    // find its callback. One token is nested, to check that masking reaches inner objects.
    const std::string frame =
        R"({"id":1,"type":"account/login","data":{"name":"Ann","token":"s3cr3t","userId":5,)"
        R"("session":{"token":"n3st3d"}}})";
    socket->Receive(frame);
    Drain();

    // Masking goes by key: email, password and token are starred out at either depth, while name
    // and userId stay readable.
    EXPECT_EQ(
        Lines(Platform::LogLevel::Info),
        (std::vector<std::string>{
            R"(Sending Message: {"id":1,"type":"account/login","data":{"email":"********","password":"********"}})",
            R"(Recieved Message: {"id":1,"type":"account/login","data":{"name":"Ann",)"
            R"("token":"********","userId":5,"session":{"token":"********"}}})"}));
    EXPECT_EQ(CountLines("pw-9431"), 0u);
    EXPECT_EQ(CountLines("a@b.c"), 0u);
    EXPECT_NE(socket->Sent().back().find("pw-9431"), std::string::npos);  // the frame itself is intact
    EXPECT_EQ(CountLines("s3cr3t"), 0u);
    EXPECT_EQ(CountLines("n3st3d"), 0u);
    ASSERT_TRUE(reply);
    // The callback gets the text exactly as it arrived, so the masking must work on a copy made
    // for the log.
    EXPECT_EQ(reply->raw, frame);
    EXPECT_EQ(DataReader::String(DataReader::Data(*reply), "token"), "s3cr3t");
    EXPECT_EQ(reply->data.at("token"), "s3cr3t");
}

}  // namespace
