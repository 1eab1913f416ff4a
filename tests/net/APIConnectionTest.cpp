// The connection's life: opening and authorization, the heartbeat and its timeout, "bye", socket
// errors, reconnection and its limit, sending while disconnected, and what reaches the log.
#include "ServerLinkFixture.h"
#include "net/DataReader.h"

using Quarvel::API::APIMessage;
using Quarvel::API::APIResponse;
using Quarvel::API::DataReader;
using namespace std::chrono_literals;

namespace {

class APIConnectionTest : public Testing::ServerLinkFixture {
  protected:
    static std::size_t Count(const std::vector<std::string>& frames, const std::string& frame) {
        return std::count(frames.begin(), frames.end(), frame);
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
    EXPECT_FALSE(Api().IsConnected());
    socket->Open();
    EXPECT_TRUE(Api().IsConnected());
    EXPECT_TRUE(calls.empty()) << "callbacks run on the main thread only";
    Drain();
    Api().OnAuthorized(true);

    EXPECT_EQ(calls, (std::vector<std::string>{"connected", "authorize", "authorized"}));
}

TEST_F(APIConnectionTest, SkipAuthReportsAuthorizedAtOnce) {
    std::vector<bool> results;
    int authorizeCalls = 0;
    Api().SetAuthorize([&] { ++authorizeCalls; });
    Api().SetAuthResult([&](bool ok) { results.push_back(ok); });

    ConnectAndOpen(true);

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
    EXPECT_EQ(time->ActiveTimers(), 0u);
    EXPECT_EQ(connected, 0);
}

TEST_F(APIConnectionTest, SilentServerTimesOutAtTheTickNearTwelveSeconds) {
    auto socket = ConnectAndOpen();
    time->RunDue();
    EXPECT_EQ(socket->Sent(), std::vector<std::string>{"ping"}) << "the first ping goes out at once";

    time->Advance(11999ms);
    EXPECT_EQ(Count(socket->Sent(), "ping"), 4u);  // 0, 3, 6 and 9 s
    EXPECT_EQ(CountLines("Connection Timed Out"), 0u);
    EXPECT_EQ(factory->Count(), 1u);

    time->Advance(1ms);
    EXPECT_EQ(Count(socket->Sent(), "ping"), 5u);
    EXPECT_EQ(Lines(Platform::LogLevel::Warning),
              std::vector<std::string>{"Connection Timed Out... Reconnecting..."});
    EXPECT_TRUE(socket->Closed());
    ASSERT_EQ(factory->Count(), 2u);
    EXPECT_EQ(factory->Last()->uri, Uri);
    EXPECT_EQ(time->ActiveTimers(), 0u) << "the timed-out heartbeat is released; the next open starts one";
    EXPECT_EQ(Api().ReconnectAttempts(), 1);

    factory->Last()->Open();
    EXPECT_EQ(time->ActiveTimers(), 1u);
}

TEST_F(APIConnectionTest, PongKeepsTheConnectionAliveAndIsNeitherLoggedNorDispatched) {
    auto socket = ConnectAndOpen();
    time->Advance(9000ms);
    socket->Receive("pong");
    EXPECT_EQ(Platform::MainThreadQueue::Instance().Pending(), 0u);
    EXPECT_EQ(CountLines("pong"), 0u);

    time->Advance(11999ms);  // up to 20.999 s: the last pong was 12 s ago only at 21 s
    EXPECT_EQ(factory->Count(), 1u);
    time->Advance(1ms);
    EXPECT_EQ(factory->Count(), 2u);
}

TEST_F(APIConnectionTest, ByeClosesAndStopsTheHeartbeatWithoutReconnecting) {
    auto socket = ConnectAndOpen();
    socket->Receive("bye");

    EXPECT_TRUE(socket->Closed());
    EXPECT_FALSE(Api().IsConnected());
    EXPECT_EQ(time->ActiveTimers(), 0u);
    time->Advance(60s);
    Drain();
    EXPECT_EQ(factory->Count(), 1u);

    APIMessage("friend/list").Send();
    EXPECT_EQ(CountLines("Failed to send message - web socket isn't open yet! Attempting to reconnect..."),
              1u);
    EXPECT_EQ(factory->Count(), 2u);
}

TEST_F(APIConnectionTest, PeerCloseWithoutByeLeavesTheHeartbeatToNotice) {
    auto socket = ConnectAndOpen();
    socket->PeerClose();
    Drain();
    EXPECT_TRUE(Api().IsConnected());
    EXPECT_EQ(factory->Count(), 1u);

    time->Advance(12s);
    EXPECT_EQ(factory->Count(), 2u);
}

TEST_F(APIConnectionTest, SocketErrorIsReportedAndReconnectsWithTheCounterReset) {
    std::vector<bool> connectedCalls;
    Api().SetOnConnected([&](bool ok) { connectedCalls.push_back(ok); });
    auto socket = ConnectAndOpen();
    Api().Reconnect();
    Api().Reconnect();
    factory->Last()->Fail("certificate verify failed", "unable to get local issuer certificate");
    EXPECT_EQ(factory->Count(), 3u) << "the error is handled on the main thread";
    Drain();

    EXPECT_EQ(Lines(Platform::LogLevel::Error),
              std::vector<std::string>{"API Server connect error: certificate verify failed IE: unable to "
                                       "get local issuer certificate"});
    EXPECT_EQ(connectedCalls, (std::vector<bool>{true, false}));
    EXPECT_EQ(factory->Count(), 4u);
    EXPECT_EQ(Api().ReconnectAttempts(), 1);
    EXPECT_EQ(time->ActiveTimers(), 1u) << "the heartbeat survives a socket error";
}

TEST_F(APIConnectionTest, EventsOfAReplacedSocketAreIgnored) {
    int connectedCalls = 0;
    Api().SetOnConnected([&](bool) { ++connectedCalls; });
    Api().Connect(Uri, true);
    auto first = factory->Last();
    Api().Connect(Uri, true);
    auto second = factory->Last();
    EXPECT_TRUE(first->Closed());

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
    Drain();
    EXPECT_EQ(factory->Count(), 3u);
    EXPECT_EQ(connectedCalls, 0);
    EXPECT_EQ(CountLines("late failure"), 0u);
}

TEST_F(APIConnectionTest, TheEleventhReconnectOpensNothingUntilAHeartbeatTimeoutResetsTheCount) {
    ConnectAndOpen();
    for (int i = 1; i <= 10; ++i) {
        Api().Reconnect();
        EXPECT_EQ(factory->Count(), 1u + i);
        EXPECT_TRUE(factory->At(i - 1)->Closed());
    }
    Api().Reconnect();
    EXPECT_EQ(factory->Count(), 11u);
    EXPECT_TRUE(factory->Last()->Closed());
    EXPECT_EQ(Api().ReconnectAttempts(), 11);

    // The heartbeat kept running through the retries; its timeout starts over.
    time->Advance(12s);
    EXPECT_EQ(factory->Count(), 12u);
    EXPECT_FALSE(factory->Last()->Closed());
    EXPECT_EQ(Api().ReconnectAttempts(), 1);
}

TEST_F(APIConnectionTest, OfThreeSendsWhileDisconnectedOnlyTheLastGoesOutAfterAuthorization) {
    std::int32_t authId = 0;
    Api().SetAuthorize([&] {
        APIMessage auth("account/auth", {{"userId", 7}, {"token", "t"}});
        authId = auth.Id();
        auth.Send([](const APIResponse& r) { Quarvel::API::API::Instance().OnAuthorized(!r.isError); });
    });
    Api().Connect(Uri, false);  // never opens
    std::vector<std::int32_t> replies;
    std::vector<APIMessage> sent;
    for (const char* type : {"friend/list", "leaderboard/load", "game/categories"}) {
        sent.emplace_back(type);
        sent.back().Send([&, id = sent.back().Id()](const APIResponse&) { replies.push_back(id); });
    }
    EXPECT_EQ(CountLines("Failed to send message - web socket isn't open yet! Attempting to reconnect..."),
              3u);
    ASSERT_EQ(factory->Count(), 4u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(factory->At(i)->Closed());

    auto socket = factory->Last();
    socket->Open();
    Drain();
    const std::string authFrame =
        R"({"id":)" + std::to_string(authId) + R"(,"type":"account/auth","data":{"userId":7,"token":"t"}})";
    EXPECT_EQ(socket->Sent(), std::vector<std::string>{authFrame}) << "nothing before authorization";

    socket->Receive(R"({"id":)" + std::to_string(authId) + R"(,"type":"account/authorized"})");
    Drain();
    EXPECT_EQ(CountLines("Successfully reconnected - sending message..."), 1u);
    EXPECT_EQ(socket->Sent(), (std::vector<std::string>{authFrame, sent[2].message.dump()}));

    socket->Receive(R"({"id":)" + std::to_string(sent[2].Id()) + R"(,"type":"game/categories"})");
    Drain();
    EXPECT_EQ(replies, std::vector<std::int32_t>{sent[2].Id()}) << "the resent request keeps its id";
}

TEST_F(APIConnectionTest, TokensAreMaskedInTheLogButReachTheCallbackIntact) {
    auto socket = ConnectAndOpen();
    std::optional<APIResponse> reply;
    APIMessage("account/login", {{"email", "a@b.c"}, {"password", "pw-9431"}}).Send([&](const APIResponse& r) {
        reply = r;
    });
    const std::string frame =
        R"({"id":1,"type":"account/login","data":{"name":"Ann","token":"s3cr3t","userId":5,)"
        R"("session":{"token":"n3st3d"}}})";
    socket->Receive(frame);
    Drain();

    EXPECT_EQ(
        Lines(Platform::LogLevel::Info),
        (std::vector<std::string>{
            R"(Sending Message: {"id":1,"type":"account/login","data":{"email":"a@b.c","password":"********"}})",
            R"(Recieved Message: {"id":1,"type":"account/login","data":{"name":"Ann",)"
            R"("token":"********","userId":5,"session":{"token":"********"}}})"}));
    EXPECT_EQ(CountLines("pw-9431"), 0u);
    EXPECT_NE(socket->Sent().back().find("pw-9431"), std::string::npos);  // the frame itself is intact
    EXPECT_EQ(CountLines("s3cr3t"), 0u);
    EXPECT_EQ(CountLines("n3st3d"), 0u);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->raw, frame);
    EXPECT_EQ(DataReader::String(DataReader::Data(*reply), "token"), "s3cr3t");
    EXPECT_EQ(reply->data.at("token"), "s3cr3t");
}

}  // namespace
