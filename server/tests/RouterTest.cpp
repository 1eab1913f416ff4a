// Router: authorisation, typed member reads and failures inside handlers, without sockets.
#include "Router.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ServerTesting {
namespace {

using Server::Access;
using Server::Caller;
using Server::Json;
using Server::Reply;
using Server::Request;

// The four routes cover a public handler that reads members, one that needs sign-in, one that
// throws and one that returns an error with data. The router is rebuilt for each test.
class RouterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        router.Add("echo/open", Access::Public, [](const Request& request, const Caller&) {
            // The handler does no checking of its own: a missing or mistyped member ends the call
            // inside Integer or String, and the router answers request/invalid.
            return Reply::Ok("echo/opened", {{"n", request.Integer("n")}, {"s", request.String("s")}});
        });
        router.Add("echo/closed", Access::SignedIn, [](const Request&, const Caller& caller) {
            // userId is dereferenced unchecked, which relies on the router turning away callers
            // without one before a SignedIn handler runs.
            return Reply::Ok("echo/closed", {{"user", *caller.userId}});
        });
        // The return type is spelled out because a body that just throws would be deduced as void.
        router.Add("echo/broken", Access::Public,
                   [](const Request&, const Caller&) -> Reply { throw std::runtime_error("disk on fire"); });
        router.Add("echo/refused", Access::Public, [](const Request&, const Caller&) {
            return Reply::Error("answer/incorrect", {{"score", -5}});
        });
    }

    Server::Router router;
    // Having no user id makes this caller a guest; player carries 77, the number expected back
    // from echo/closed.
    Caller guest{1, std::nullopt};
    Caller player{2, 77u};
};

TEST_F(RouterTest, RepliesKeepTheRequestIdAndEnvelopeOrder) {
    // The request has id last and s before n, while the reply has id first and n before s, so the
    // order isn't copied from the request.
    EXPECT_EQ(router.Handle(R"({"type":"echo/open","data":{"s":"x","n":5},"id":4})", guest),
              R"({"id":4,"type":"echo/opened","data":{"n":5,"s":"x"}})");
    // This id is 2^63 - 1, the largest signed 64-bit value, and must come back digit for digit.
    // The request also shows that data may be left out.
    EXPECT_EQ(router.Handle(R"({"id":9223372036854775807,"type":"echo/closed"})", player),
              R"({"id":9223372036854775807,"type":"echo/closed","data":{"user":77}})");
    // 2^64 - 1 fits an unsigned 64-bit integer but not a signed one, so the id is refused and the
    // reply falls back to -1.
    EXPECT_EQ(router.Handle(R"({"id":18446744073709551615,"type":"echo/closed"})", player),
              R"({"id":-1,"error":"request/invalid"})");
    // An error that carries data keeps it.
    EXPECT_EQ(router.Handle(R"({"id":5,"type":"echo/refused"})", guest),
              R"({"id":5,"error":"answer/incorrect","data":{"score":-5}})");
}

// Frames are written member by member; they must read exactly as a dump of the whole envelope.
TEST(ReplyFrameTest, FramesMatchADumpOfTheWholeEnvelope) {
    const Json data = {{"n", 5}, {"s", "caf\xc3\xa9 \"quoted\""}, {"list", {1, 2}}, {"bad", "\xff"}};
    const auto dump = [](const Json& envelope) {
        // The replace handler turns the lone \xff byte into U+FFFD; the default handler would
        // throw on it. The false argument leaves the accented letter as UTF-8 instead of escaping
        // it.
        return envelope.dump(-1, ' ', false, Json::error_handler_t::replace);
    };
    EXPECT_EQ(Reply::Ok("a/b", data).Frame(7), dump({{"id", 7}, {"type", "a/b"}, {"data", data}}));
    // Null data becomes an empty object in an Ok reply, whereas an error without data has no data
    // member at all.
    EXPECT_EQ(Reply::Ok("a/b", nullptr).Frame(-1),
              dump({{"id", -1}, {"type", "a/b"}, {"data", Json::object()}}));
    EXPECT_EQ(Reply::Error("x/y").Frame(3), dump({{"id", 3}, {"error", "x/y"}}));
    EXPECT_EQ(Reply::Error("x/y", data).Frame(3), dump({{"id", 3}, {"error", "x/y"}, {"data", data}}));
    EXPECT_EQ(Server::PushFrame("p/q", data), dump({{"type", "p/q"}, {"data", data}}));
    EXPECT_EQ(Server::PushFrame("p/q", nullptr), R"({"type":"p/q","data":{}})");
}

TEST_F(RouterTest, MemberReadsRefuseMissingAndMistypedMembers) {
    // In turn: n missing, text, a fraction and a boolean; s null and an array; and an n of 20
    // digits, beyond any 64-bit integer. The envelope itself is sound, so the reply keeps id 3.
    for (const char* data :
         {R"({"s":"x"})", R"({"n":"5","s":"x"})", R"({"n":5.5,"s":"x"})", R"({"n":true,"s":"x"})",
          R"({"n":5,"s":null})", R"({"n":5,"s":["x"]})", R"({"n":99999999999999999999,"s":"x"})"}) {
        const std::string frame = std::string(R"({"id":3,"type":"echo/open","data":)") + data + "}";
        EXPECT_EQ(router.Handle(frame, guest), R"({"id":3,"error":"request/invalid"})") << data;
    }
}

TEST_F(RouterTest, SignedInRoutesRefuseGuestsAndFailuresBecomeErrorReplies) {
    EXPECT_EQ(router.Handle(R"({"id":1,"type":"echo/closed"})", guest),
              R"({"id":1,"error":"account/unauthorized"})");
    // The exception's text stays out of the reply.
    EXPECT_EQ(router.Handle(R"({"id":2,"type":"echo/broken"})", guest), R"({"id":2,"error":"server/error"})");
    // SetUp has already added echo/open, and the handler here is null; Add must throw at once.
    EXPECT_THROW(router.Add("echo/open", Access::Public, nullptr), std::logic_error);
}

TEST_F(RouterTest, InvalidUtf8IsRefusedNotThrown) {
    // An ordinary literal is used because a raw one would keep \xff as four characters. The reply
    // has id -1 although the frame says 1, as nothing is taken from a frame that doesn't parse.
    EXPECT_EQ(router.Handle("{\"id\":1,\"type\":\"echo/open\",\"data\":{\"n\":1,\"s\":\"\xff\"}}", guest),
              R"({"id":-1,"error":"request/invalid"})");
}

}  // namespace
}  // namespace ServerTesting
