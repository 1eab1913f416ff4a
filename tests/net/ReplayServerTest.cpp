// Playing a recording back: bad lines skipped with their line numbers, live requests matched to
// recorded ones (by type, then data) with the live id on the reply, pushes timed from the frame they
// followed, the heartbeat answered live, the end of the recording, and the sockets the link talks to.
#include "ServerLinkFixture.h"
#include "net/APIMessage.h"
#include "net/ReplayServer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

using Quarvel::API::APIMessage;
using Quarvel::API::APIResponse;
using Quarvel::API::ReplayPlan;
using Quarvel::API::ReplaySocketFactory;
using Json = nlohmann::ordered_json;
using Platform::LogLevel;
using namespace std::chrono_literals;

namespace {

// Plays recorded sessions back, first through ReplayPlan alone, then through the link with
// ReplaySocketFactory in place of a network. The plan tests pass in the time as plain
// milliseconds: Opened and ClientSent say what the client did and when, and Due returns the frames
// to deliver by then. Due hands each frame out once, so the calls must follow the clock. The
// socket tests advance the fixture's clock and drain the main thread, so the same timing shows up
// as callbacks and pushes.
ReplayPlan Plan(const std::string& recording) {
    std::istringstream in(recording);
    return ReplayPlan::Read(in, "session.jsonl");
}

// Null data leaves the member out. The ordered JSON type keeps id, type and data in that order.
std::string Request(int id, const std::string& type, const Json& data = nullptr) {
    Json msg = {{"id", id}, {"type", type}};
    if (!data.is_null()) msg["data"] = data;
    return msg.dump();
}

// A guest is made, a push follows the reply, the player's profile and a friend's load.
const char* Session = R"({"t":0,"dir":"event","event":"session","signedIn":false,"userId":0}
{"t":0,"dir":"event","event":"connecting","uri":"wss://127.0.0.1:9443"}
{"t":20,"dir":"event","event":"opened"}
{"t":25,"dir":"in","msg":{"type":"server/message","data":{"message":"Welcome"}}}
{"t":30,"dir":"out","text":"ping"}
{"t":31,"dir":"in","text":"pong"}
{"t":1000,"dir":"out","msg":{"id":3,"type":"account/create","data":{"handle":"Osprey"}}}
{"t":1040,"dir":"in","msg":{"id":3,"type":"account/create","data":{"name":"Osprey","token":"********","userId":9}}}
{"t":1140,"dir":"in","msg":{"type":"friend/update","data":{"player":4,"online":true}}}
{"t":2000,"dir":"out","msg":{"id":4,"type":"account/load","data":{"accountId":9}}}
{"t":2001,"dir":"out","msg":{"id":5,"type":"account/load","data":{"accountId":4}}}
{"t":2010,"dir":"in","msg":{"id":4,"type":"account/load","data":{"id":9,"name":"Osprey"}}}
{"t":2012,"dir":"in","msg":{"id":5,"type":"account/load","data":{"id":4,"name":"Grace"}}}
)";

TEST(ReplayPlanTest, RepliesCarryTheLiveIdAndPushesFollowWhatTheyFollowed) {
    // Starts before the plan is used, so that the messages logged along the way are caught.
    Testing::LogCapture log;
    auto plan = Plan(Session);
    EXPECT_EQ(plan.Skipped(), 0u);
    // The default is the opposite of the recorded value, so false can only come from the
    // recording.
    EXPECT_EQ(plan.Session().value("signedIn", true), false);

    EXPECT_TRUE(plan.Due(0).empty()) << "nothing plays before a connection is open";
    // The opening was recorded at 20 and the welcome at 25, so the welcome is due at 5000 + 5.
    plan.Opened(5000);
    EXPECT_TRUE(plan.Due(5004).empty());
    EXPECT_EQ(plan.Due(5005),
              std::vector<std::string>{R"({"type":"server/message","data":{"message":"Welcome"}})"})
        << "5 ms after the connection opened, as recorded";

    // The live request has another id; its reply takes it, 40 ms after it was sent.
    plan.ClientSent("ping", 6000);
    // Recorded as request 3, sent at 1000 and answered at 1040, with a push at 1140. Sent live at
    // 6000, its reply is due at 6040 and the push at 6140.
    plan.ClientSent(Request(17, "account/create", {{"handle", "Osprey"}}), 6000);
    // One pong and no more: the recorded heartbeat at 30 and 31 is not played on top of the live
    // one.
    EXPECT_EQ(plan.Due(6000), std::vector<std::string>{"pong"}) << "the heartbeat is answered live";
    EXPECT_TRUE(plan.Due(6039).empty());
    EXPECT_EQ(
        plan.Due(6040),
        std::vector<std::string>{
            R"({"id":17,"type":"account/create","data":{"name":"Osprey","token":"********","userId":9}})"});
    EXPECT_TRUE(plan.Due(6139).empty());
    EXPECT_EQ(plan.Due(6140).size(), 1u) << "the push 100 ms after the reply it followed";

    // Two requests of one type: the data picks the recorded one, whatever the order they come in.
    plan.ClientSent(Request(21, "account/load", {{"accountId", 4}}), 7000);
    // Matching by type alone would give request 21 the first recorded load, Osprey's. By data it
    // gets the one answered after 11 ms, due at 7011, and request 22 the one answered after 10 ms,
    // due at 7015, hence the order below.
    plan.ClientSent(Request(22, "account/load", {{"accountId", 9}}), 7005);
    // Both requests are matched, but their replies have not been handed out yet.
    EXPECT_FALSE(plan.Finished());
    EXPECT_EQ(plan.Due(7100), (std::vector<std::string>{
                                  R"({"id":21,"type":"account/load","data":{"id":4,"name":"Grace"}})",
                                  R"({"id":22,"type":"account/load","data":{"id":9,"name":"Osprey"}})"}));
    EXPECT_TRUE(plan.Finished());
    EXPECT_TRUE(log.Has(LogLevel::Info, "every recorded frame has been played"));

    // Past the end the server is quiet, but keeps the heartbeat.
    plan.ClientSent(Request(23, "leaderboard/load"), 8000);
    // Same type and data as request 22, but a recorded request answers just once, so this one gets
    // a warning and no reply.
    plan.ClientSent(Request(24, "account/load", {{"accountId", 9}}), 8000);
    plan.ClientSent("ping", 8000);
    EXPECT_EQ(plan.Due(9000), std::vector<std::string>{"pong"});
    EXPECT_TRUE(
        log.Has(LogLevel::Warning, "nothing recorded is left to answer leaderboard/load (request 23)"));
    EXPECT_TRUE(log.Has(LogLevel::Warning, "nothing recorded is left to answer account/load (request 24)"));
}

TEST(ReplayPlanTest, FramesWaitWhileNoConnectionIsOpen) {
    auto plan = Plan(Session);
    plan.Opened(0);
    plan.ClientSent(Request(1, "account/create", {{"handle", "Osprey"}}), 100);
    // By now the welcome was due at 5, the reply at 140 and the push at 240, and none of them has
    // been fetched.
    plan.Closed();
    EXPECT_TRUE(plan.Due(1000).empty());
    plan.Opened(2000);
    // Overdue frames come at once on the next connection, in their recorded order, and the reply
    // still carries the live id 1 instead of the recorded 3.
    const auto frames = plan.Due(2000);
    ASSERT_EQ(frames.size(), 3u) << "the welcome, the reply and the push after it";
    EXPECT_NE(frames[1].find(R"("id":1)"), std::string::npos);
}

TEST(ReplayPlanTest, ARequestTheClientSkipsDoesNotHoldBackWhatCameAfterIt) {
    // The client never sends the first request, matchmaking/count, although the game/started push
    // was recorded after its reply.
    auto plan = Plan(R"({"t":0,"dir":"event","event":"opened"}
{"t":100,"dir":"out","msg":{"id":1,"type":"matchmaking/count"}}
{"t":110,"dir":"in","msg":{"id":1,"type":"matchmaking/count","data":{"count":2}}}
{"t":150,"dir":"in","msg":{"type":"game/started","data":{"id":5}}}
{"t":200,"dir":"out","msg":{"id":2,"type":"game/join","data":{"game":5}}}
{"t":210,"dir":"in","msg":{"id":2,"type":"game/join"}}
)");
    plan.Opened(0);
    // The recorded join took 10 ms, from 200 to 210, so the reply is due at 1010. Matching it also
    // passes by the poll at 1000.
    plan.ClientSent(Request(8, "game/join", {{"game", 5}}), 1000);
    EXPECT_TRUE(plan.Due(1009).empty());
    EXPECT_EQ(plan.Due(1010).size(), 1u) << "the join's own reply, 10 ms after it";
    EXPECT_TRUE(plan.Due(1039).empty());
    // The push came at 150, 40 ms after the poll's reply at 110, so it is due 40 ms after 1000. It
    // plays after the join's reply although it was recorded before it.
    const auto frames = plan.Due(1040);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NE(frames[0].find("game/started"), std::string::npos)
        << "40 ms after the skipped poll's reply was passed by";
}

// A question's deadline leaves the replayed client the time the recorded one had left when the push
// came (8 s here), however much later the replay runs; without the recording's wall clock, or with a
// deadline that is no number or beyond any clock, the frame plays as recorded.
TEST(ReplayPlanTest, ADeadlineKeepsTheTimeItLeftInTheRecording) {
    struct Case {
        const char* what;
        // Raw JSON text placed at the end of the session event.
        const char* session;
        // Raw JSON as well, which is why the text case brings its own quotes.
        const char* timer;
        Json expected;
    };
    // In the first row the push came at wall time 1000000 + 500 with a deadline of 1008500, so
    // 8000 ms were left; replayed at 5000000, the deadline becomes 5008000. The rows with the
    // largest 64-bit value would overflow in such a sum, so they keep the recorded deadline.
    const Case cases[] = {
        {"with the wall clock", R"("unixMillis":1000000)", "1008500", 5008000},
        {"a recording without it", R"("userId":0)", "1008500", 1008500},
        {"a deadline that is no number", R"("unixMillis":1000000)", R"("soon")", "soon"},
        {"a deadline no clock shows", R"("unixMillis":1000000)", "9223372036854775807",
         std::numeric_limits<std::int64_t>::max()},
        {"a wall clock no clock shows", R"("unixMillis":9223372036854775807)", "1008500", 1008500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto plan = Plan(std::string(R"({"t":0,"dir":"event","event":"session","signedIn":false,)") +
                         c.session + "}\n" + R"({"t":20,"dir":"event","event":"opened"})" + "\n" +
                         R"({"t":500,"dir":"in","msg":{"type":"game/question","data":{"round":1,"timer":)" +
                         c.timer + "}}}\n");
        plan.Opened(100000);
        // The push was recorded 480 ms after the opening, so it is due at 100000 + 480. The second
        // argument is the wall clock that deadlines are moved to.
        const auto frames = plan.Due(100480, 5000000);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(Json::parse(frames[0])["data"]["timer"], c.expected);
    }
}

TEST(ReplayPlanTest, BadLinesAreLoggedWithTheirNumberAndSkipped) {
    Testing::LogCapture log;
    auto plan = Plan(R"({"t":0,"dir":"event","event":"opened"}
not json at all
{"dir":"in","msg":{"type":"a"}}
{"t":"5","dir":"in","msg":{"type":"a"}}
{"t":10,"dir":"sideways","msg":{"type":"a"}}
{"t":20,"dir":"in","msg":[1,2]}
{"t":30,"dir":"in"}
{"t":40,"dir":"event"}
{"t":50,"dir":"out","msg":{"type":"game/join"}}
{"t":60,"dir":"in","note":"not JSON","length":12}

{"t":70,"dir":"in","msg":{"type":"server/message","data":{"message":"kept"}}}
{"t":65,"dir":"in","msg":{"type":"server/message","data":{"message":"late"}}}
[1]
)");
    struct Bad {
        int line;
        const char* why;
    };
    for (const Bad& bad :
         {Bad{2, "not a JSON object"}, Bad{3, "no time"}, Bad{4, "no time"}, Bad{5, "\"dir\" is not"},
          Bad{6, "\"msg\" is not an object"}, Bad{7, "a frame without \"msg\" or \"text\""},
          Bad{8, "an event without"}, Bad{9, "a request without"},
          Bad{13, "its time 65 ms comes before the previous line's 70 ms"}, Bad{14, "not a JSON object"}}) {
        EXPECT_TRUE(log.Has(LogLevel::Warning, "line " + std::to_string(bad.line) + ": " + bad.why))
            << "line " << bad.line;
    }
    EXPECT_EQ(plan.Skipped(), 10u) << "a frame kept only as its length is no bad line, nor is a blank one";
    plan.Opened(0);
    EXPECT_EQ(plan.Due(1000),
              std::vector<std::string>{R"({"type":"server/message","data":{"message":"kept"}})"});
}

// The link keeps the first handler of a push type for the whole process: one handler, registered
// once, writes into the list of the test that runs.
class ReplaySocketTest : public Testing::ServerLinkFixture {
  protected:
    void WatchMessages(std::vector<std::string>& into) {
        // Set on each call, while the registration below happens on the first call alone; later
        // tests just redirect the one handler.
        Shown() = &into;
        // The lambda captures nothing, because it outlives the test that registers it; it finds
        // the current list through Shown.
        static const bool registered = Api().RegisterHandler("server/message", [](const APIResponse& r) {
            // Without a list the message is ignored, as after TearDown.
            if (auto* list = Shown()) list->push_back(r.data.at("message"));
        });
        EXPECT_TRUE(registered);
    }
    void TearDown() override {
        // The list is a local of the test body and already gone when TearDown runs, so the pointer
        // is cleared before the rest of the fixture is taken down.
        Shown() = nullptr;
        ServerLinkFixture::TearDown();
    }

  private:
    // Returns a reference to the pointer, so callers can assign through it.
    static std::vector<std::string>*& Shown() {
        static std::vector<std::string>* list = nullptr;
        return list;
    }
};

TEST_F(ReplaySocketTest, TheLinkTalksToTheRecordingAsToAServer) {
    auto plan = Plan(Session);
    // Set before Connect, which takes its socket from the factory. The plan moves in and cannot be
    // used here afterwards.
    Api().SetSocketFactory(std::make_shared<ReplaySocketFactory>(std::move(plan)));
    std::vector<std::string> pushes;
    WatchMessages(pushes);
    bool connected = false;
    Api().SetOnConnected([&](bool ok) { connected = ok; });

    Api().Connect(Uri, true);
    EXPECT_FALSE(Api().IsConnected()) << "it opens on its own thread, as a socket does";
    time->Advance(10ms);
    Drain();
    EXPECT_TRUE(connected);
    // The welcome is due 5 ms after the opening, so it has not been shown before this second step.
    time->Advance(10ms);
    Drain();
    EXPECT_EQ(pushes, std::vector<std::string>{"Welcome"});

    std::string name;
    APIMessage("account/create", {{"handle", "Osprey"}}).Send([&](const APIResponse& r) {
        name = r.data.at("name");
    });
    // Covers the 40 ms that the recorded reply took.
    time->Advance(50ms);
    Drain();
    EXPECT_EQ(name, "Osprey");

    // A minute on: the live heartbeat kept the connection, nothing timed out.
    time->Advance(60s);
    Drain();
    EXPECT_TRUE(Api().IsConnected());
    EXPECT_EQ(CountLines("Timed Out"), 0u);
}

TEST_F(ReplaySocketTest, AFarewellEndsTheConnectionAndWhatCameAfterItWaitsForTheNext) {
    // The farewell and the push have the same time, so their order in the recording decides.
    Api().SetSocketFactory(
        std::make_shared<ReplaySocketFactory>(Plan(R"({"t":0,"dir":"event","event":"opened"}
{"t":500,"dir":"in","text":"bye"}
{"t":500,"dir":"in","msg":{"type":"server/message","data":{"message":"After"}}}
)")));
    std::vector<std::string> pushes;
    WatchMessages(pushes);
    Api().Connect(Uri, true);
    time->Advance(20ms);
    Drain();
    EXPECT_TRUE(Api().IsConnected());
    // Enough for both frames to fall due; the farewell goes first and closes the link.
    time->Advance(500ms);
    Drain();
    EXPECT_FALSE(Api().IsConnected());
    EXPECT_TRUE(pushes.empty()) << "the link closed on the farewell, before the push";

    // The same factory goes on from where the recording stood: the farewell is not played again,
    // and the overdue push comes within 20 ms instead of after another 500.
    Api().Connect(Uri, true);
    time->Advance(20ms);
    Drain();
    EXPECT_TRUE(Api().IsConnected());
    EXPECT_EQ(pushes, std::vector<std::string>{"After"});
    // This is the fixture's fake factory, which made no socket because the replay factory took its
    // place.
    EXPECT_EQ(factory->Count(), 0u) << "never the network";
}

}  // namespace
