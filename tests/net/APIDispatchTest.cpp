// Requests and their envelopes, and where incoming messages go: reply callbacks, push handlers, or
// nowhere.
#include "ServerLinkFixture.h"
#include "net/DataReader.h"
#include "net/MessageTypes.h"

#include <stdexcept>

using Quarvel::API::APIMessage;
using Quarvel::API::APIResponse;
using namespace std::chrono_literals;

namespace {

// Sends requests over a fake socket, feeds hand-written server frames back through Receive and
// checks who was called once Drain has run. Tests that answer a request share one order: open,
// register handlers, send, receive, drain, assert. Frames can carry literal ids such as 1 because
// a test's ids count from one; where many requests go out, the id is read from the message
// instead. Callbacks and handlers write into locals they capture by reference. A second handler
// for a type is refused, so no two tests here register the same type.
class APIDispatchTest : public Testing::ServerLinkFixture {};

TEST_F(APIDispatchTest, IdsCountFromOneAndEnvelopesKeepTheirMemberOrder) {
    auto socket = ConnectAndOpen();
    APIMessage auth(Quarvel::API::Messages::AccountAuth, {{"userId", 7}, {"token", "abc"}});
    APIMessage list(Quarvel::API::Messages::FriendList);
    // Null data is the same as no data: the expected third frame has no "data" member.
    APIMessage nullData("game/join", nullptr);
    auth.Send();
    list.Send([](const APIResponse&) {});
    nullData.Send();

    EXPECT_EQ(auth.Id(), 1);
    EXPECT_EQ(list.Id(), 2);
    EXPECT_EQ(Api().MessageCount(), 3);
    // Compared as text, so the order is pinned too: id, type, data, and userId before token as
    // written in the initializer. A JSON type that sorts its keys would put data first and fail
    // here.
    EXPECT_EQ(socket->Sent(), (std::vector<std::string>{
                                  R"({"id":1,"type":"account/auth","data":{"userId":7,"token":"abc"}})",
                                  R"({"id":2,"type":"friend/list"})",
                                  R"({"id":3,"type":"game/join"})",
                              }));
}

TEST_F(APIDispatchTest, RepliesGoToTheirCallbackBeforeAnyHandler) {
    auto socket = ConnectAndOpen();
    int handled = 0;
    Api().RegisterHandler("account/authorized", [&](const APIResponse&) { ++handled; });
    // A list rather than a single value, so that a second call would show as a size of 2.
    std::vector<APIResponse> replies;
    APIMessage auth("account/auth", {{"userId", 7}});
    auth.Send([&](const APIResponse& r) { replies.push_back(r); });

    // The request was account/auth and the reply is account/authorized, so the id alone links
    // them. A handler for the reply's type is registered to show that the callback takes
    // precedence.
    socket->Receive(R"({"id":1,"type":"account/authorized","data":{"registered":false}})");
    Drain();

    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].type, "account/authorized");
    // An absent member would read as nullopt, which does not equal false, so this also proves that
    // "registered" was there.
    EXPECT_EQ(Quarvel::API::DataReader::Bool(Quarvel::API::DataReader::Data(replies[0]), "registered"),
              false);
    EXPECT_EQ(handled, 0);
}

// A request is answered once: a reply the server sends again (or a second frame with its id) runs
// the callback no second time and is no push of its type either.
TEST_F(APIDispatchTest, ARepeatedReplyReachesNeitherItsCallbackNorAHandler) {
    // The cases share one connection. Expected entries read who:what, where who is a request (1 or
    // 2) or "push", and what is the frame's "n", or "!" for an error.
    const struct {
        const char* what;
        std::vector<std::string> frames;  // replies to request 1 (purchase/buy) and 2 (game/load)
        std::vector<std::string> expected;
    } cases[] = {
        {"reply twice",
         {R"({"id":1,"type":"purchase/buy","data":{"n":"a"}})",
          R"({"id":1,"type":"purchase/buy","data":{"n":"b"}})"},
         {"1:a"}},
        {"error twice",
         {R"({"id":1,"error":"purchase/funds"})", R"({"id":1,"error":"purchase/funds"})"},
         {"1:!"}},
        {"interleaved",
         {R"({"id":2,"type":"game/load","data":{"n":"a"}})",
          R"({"id":1,"type":"purchase/buy","data":{"n":"b"}})",
          R"({"id":2,"type":"game/load","data":{"n":"c"}})",
          R"({"id":1,"type":"purchase/buy","data":{"n":"d"}})"},
         {"2:a", "1:b"}},
        {"pushes still arrive",
         {R"({"id":1,"type":"purchase/buy","data":{"n":"a"}})",
          R"({"type":"purchase/buy","data":{"n":"push"}})",
          R"({"id":1,"type":"purchase/buy","data":{"n":"again"}})"},
         {"1:a", "push:push"}},
    };
    auto socket = ConnectAndOpen();
    std::vector<std::string> got;
    // The name is captured by value because the returned callback outlives this call; the list is
    // shared by reference.
    const auto note = [&](std::string who) {
        return [&got, who](const APIResponse& r) {
            // Looks before calling at, which throws on a missing key; a frame without "n" is noted
            // as "?".
            got.push_back(who + ":" + (r.isError ? "!" : r.data.count("n") ? r.data.at("n") : "?"));
        };
    };
    // Both request types also have a handler, so a repeat that fell through would leave a trace:
    // in "reply twice" the second frame would add "push:b".
    Api().RegisterHandler("purchase/buy", note("push"));
    Api().RegisterHandler("game/load", note("push"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Callbacks of the earlier case wrote into the same list.
        got.clear();
        // Ids go on counting across cases: the first case gets 1 and 2, the second 3 and 4. Both
        // messages are named so that their ids can be put into the frames.
        APIMessage buy("purchase/buy", {{"item", 3}});
        buy.Send(note("1"));
        APIMessage load("game/load", {{"game", 4}});
        load.Send(note("2"));
        // Works on a copy, since the text is edited. In the second case "id":1, becomes "id":3,.
        // The replacements run one after the other on the same text, which holds because buy's ids
        // are 1, 3, 5 and 7, so the first never produces the 2 that the second looks for. Pushes
        // have no id and stay as they are.
        for (std::string frame : c.frames) {
            // "id":1 and "id":2 stand for this case's two requests.
            for (const auto& [from, to] :
                 {std::pair{R"("id":1,)", buy.Id()}, std::pair{R"("id":2,)", load.Id()}})
                if (const auto at = frame.find(from); at != std::string::npos)
                    frame.replace(at, std::string_view(from).size(), "\"id\":" + std::to_string(to) + ",");
            socket->Receive(frame);
        }
        // The case's frames are all received before this single Drain, so a repeat is already in
        // when the first reply is handed out.
        Drain();
        EXPECT_EQ(got, c.expected);
    }
}

// A long session answers many thousands of requests; what is remembered against repeats stays
// bounded by dropping the oldest, so a repeat of a recent reply is still caught.
TEST_F(APIDispatchTest, ARepeatAfterManyAnsweredRequestsIsStillDropped) {
    auto socket = ConnectAndOpen();
    int handled = 0, replies = 0;
    Api().RegisterHandler("friend/list", [&](const APIResponse&) { ++handled; });
    std::int32_t last = 0;
    for (int i = 0; i < 5000; ++i) {
        APIMessage list("friend/list");
        list.Send([&](const APIResponse&) { ++replies; });
        last = list.Id();
        // Nothing is drained inside the loop, so the replies pile up until the one Drain below.
        socket->Receive(R"({"id":)" + std::to_string(last) + R"(,"type":"friend/list"})");
    }
    socket->Receive(R"({"id":)" + std::to_string(last) + R"(,"type":"friend/list"})");
    // With 5000 requests this repeats id 4900, so the memory of answered ids has to reach at least
    // 100 back.
    socket->Receive(R"({"id":)" + std::to_string(last - 100) + R"(,"type":"friend/list"})");
    Drain();
    // 5002 frames came in; the two repeats add nothing here and, as the next line checks, are not
    // taken for pushes.
    EXPECT_EQ(replies, 5000);
    EXPECT_EQ(handled, 0);
}

TEST_F(APIDispatchTest, PushesAndRepliesWithoutCallbackGoToTheHandlerOfTheirType) {
    auto socket = ConnectAndOpen();
    std::vector<std::string> handled;
    Api().RegisterHandler("server/message", [&](const APIResponse& r) {
        handled.push_back(r.data.count("message") ? r.data.at("message") : "?");
    });
    // The message is a temporary and gone when its reply arrives.
    APIMessage("server/message").Send();  // id 1, no callback

    socket->Receive(R"({"type":"server/message","data":{"message":"push"}})");
    socket->Receive(R"({"id":1,"type":"server/message","data":{"message":"reply"}})");
    // No request had id 99, so the frame counts as a push; the id of an answered request would
    // have it dropped instead.
    socket->Receive(R"({"id":99,"type":"server/message","data":{"message":"unknown id"}})");
    socket->Receive(R"({"type":"game/kicked"})");  // nobody handles it
    Drain();

    EXPECT_EQ(handled, (std::vector<std::string>{"push", "reply", "unknown id"}));
}

// One frame answers a real request that has no callback, the other has no id. Both name a type
// with a handler, which must not run, because "error" makes the type irrelevant.
TEST_F(APIDispatchTest, ErrorRepliesWithoutCallbackAreDroppedWhateverTheirType) {
    auto socket = ConnectAndOpen();
    int handled = 0;
    Api().RegisterHandler("account/auth", [&](const APIResponse&) { ++handled; });
    APIMessage("account/auth").Send();

    socket->Receive(R"({"id":1,"error":"account/banned","type":"account/auth"})");
    socket->Receive(R"({"error":"account/banned","type":"account/auth"})");
    Drain();

    EXPECT_EQ(handled, 0);
}

TEST_F(APIDispatchTest, ErrorRepliesReachTheirCallback) {
    auto socket = ConnectAndOpen();
    std::optional<APIResponse> reply;
    // An optional, so that the assertion below can tell a callback that never ran from an empty
    // reply.
    APIMessage("game/answer", {{"game", 4}, {"answer", 2}}).Send([&](const APIResponse& r) { reply = r; });

    socket->Receive(R"({"id":1,"error":"answer/incorrect","data":{"score":-50}})");
    Drain();

    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->isError);
    // Also pins the constant to the text used on the wire, "answer/incorrect".
    EXPECT_EQ(reply->error, Quarvel::API::Errors::AnswerIncorrect);
    EXPECT_EQ(reply->data.at("score"), "-50");
}

TEST_F(APIDispatchTest, ASecondHandlerForATypeIsRefusedAndTheFirstStays) {
    auto socket = ConnectAndOpen();
    std::string which;
    EXPECT_TRUE(Api().RegisterHandler("chat/global", [&](const APIResponse&) { which = "first"; }));
    // The refusal shows only in the return value, so a caller that ignores it would wait for
    // messages that go to the first handler.
    EXPECT_FALSE(Api().RegisterHandler("chat/global", [&](const APIResponse&) { which = "second"; }));

    socket->Receive(R"({"type":"chat/global"})");
    Drain();

    EXPECT_EQ(which, "first");
}

TEST_F(APIDispatchTest, AThrowingHandlerIsLoggedAndLaterMessagesStillArrive) {
    auto socket = ConnectAndOpen();
    int calls = 0;
    Api().RegisterHandler("game/update", [&](const APIResponse&) {
        ++calls;
        throw std::runtime_error("boom");
    });

    socket->Receive(R"({"type":"game/update"})");
    // The second frame shows that a throw neither ends the drain nor removes the handler.
    socket->Receive(R"({"type":"game/update"})");
    EXPECT_NO_THROW(Drain());

    EXPECT_EQ(calls, 2);
    EXPECT_EQ(CountLines("Handling a server message failed: boom"), 2u);
}

TEST_F(APIDispatchTest, FramesThatAreNotJsonObjectsAreDroppedWithAWarning) {
    auto socket = ConnectAndOpen();
    int handled = 0;
    Api().RegisterHandler("x", [&](const APIResponse&) { ++handled; });

    // The truncated object and the bare string both contain the registered type x, so a lenient
    // reader would show up in handled. The empty frame counts as broken too, which makes six
    // warnings.
    for (const char* frame : {"hello", "{\"type\":\"x\"", "[1,2]", "\"x\"", "42", ""}) socket->Receive(frame);
    EXPECT_NO_THROW(Drain());

    EXPECT_EQ(handled, 0);
    EXPECT_EQ(CountLines("Dropped a frame from the server"), 6u);
}

}  // namespace
