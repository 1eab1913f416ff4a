// GameServer without sockets: requests in, frames out, on an in-memory database and a fake clock.
#include "Database.h"
#include "FakePeer.h"
#include "GameServer.h"
#include "PngEncoder.h"
#include "Schema.h"

#include "support/FakeTime.h"

#include <gtest/gtest.h>

namespace ServerTesting {
namespace {

using Server::Json;

// Drives the game server by direct calls: frames go in through OnFrame and HTTP requests through
// OnHttp, and answers land in each FakePeer's frame list or in a callback. With no worker threads,
// password checks and avatar decoding stay pending until OnTick, so a test decides when they
// finish. Ask and Http tick when no answer has come yet; tests that need work still in flight call
// the server directly. The clock is fake, so limits run out only when a test advances it. A second
// fixture repeats the setup with tight account limits.
Server::GameOptions WithoutThreads(Server::AccountLimits limits = {}) {
    Server::GameOptions options;
    options.workerThreads = 0;
    options.limits = limits;
    return options;
}

class GameServerTest : public ::testing::Test {
  protected:
    // The game is built before SetUp creates the tables, so it is constructed on an empty
    // database. Requests may only start after SetUp. Derived fixtures pass their own limits here.
    explicit GameServerTest(Server::AccountLimits limits = {}) : game{db, WithoutThreads(limits)} {}

    void SetUp() override { Server::Schema::Migrate(db); }

    // The fixture keeps its own reference to each peer, so a test can still read the frames after
    // the server has closed or forgotten the connection.
    std::shared_ptr<FakePeer> Open(Server::ConnectionId connection,
                                   const std::string& address = "127.0.0.1") {
        auto peer = std::make_shared<FakePeer>();
        // Set before OnOpen, so the server finds the right address from the start; the limits per
        // address depend on it.
        peer->address = address;
        game.OnOpen(connection, peer);
        peers[connection] = peer;
        return peer;
    }

    // Sends one request and returns its answer. It expects exactly one new frame on this
    // connection, so an unexpected push beside the answer fails the test as well.
    Json Ask(Server::ConnectionId connection, const std::string& type, const Json& data = Json::object()) {
        // A reference, not a copy: the list grows while the server answers, and the sizes compared
        // below depend on seeing that.
        const auto& frames = peers.at(connection)->frames;
        const std::size_t before = frames.size();
        game.OnFrame(connection, Json({{"id", ++nextId}, {"type", type}, {"data", data}}).dump());
        // Password work answers at the next tick.
        if (frames.size() == before) game.OnTick();
        EXPECT_EQ(frames.size(), before + 1) << type;
        return frames.size() > before ? Json::parse(frames.back()) : Json();
    }

    // The answer to one picture port request, with the work it hands to workers done.
    Server::HttpResponse Http(Server::HttpRequest request) {
        std::optional<Server::HttpResponse> answer;
        // The callback may run inside OnHttp or only during the tick below, so the answer starts
        // empty and that decides whether a tick is needed.
        game.OnHttp(std::move(request), [&](Server::HttpResponse response) { answer = std::move(response); });
        if (!answer) game.OnTick();
        EXPECT_TRUE(answer);
        // Status 0 matches none of the statuses the tests expect, so a missing answer fails in the
        // caller too.
        return answer.value_or(Server::HttpResponse{0, "", ""});
    }

    // Members are built in the order declared: the fake clock first, then the database, then the
    // game that uses it. They are destroyed in reverse, so the game goes before its database.
    std::shared_ptr<Testing::FakeTime> time = Testing::FakeTime::Install();
    Server::Database db{":memory:"};
    Server::GameServer game;
    std::map<Server::ConnectionId, std::shared_ptr<FakePeer>> peers;
    std::int64_t nextId = 0;
};

TEST_F(GameServerTest, NewAccountStartsWithTheFixedBalancesAndTimes) {
    Open(1);
    const Json created = Ask(1, "account/create", {{"handle", "Newbie"}});
    ASSERT_EQ(created.value("type", ""), "account/created");
    const Json loaded = Ask(1, "account/load", {{"accountId", created["data"]["userId"]}});
    // The exact lastTicket can be expected because the clock is fake. The 1970 plusExpiry is the
    // value of an account without membership.
    const Json expected = {{"id", created["data"]["userId"]},
                           {"name", "Newbie"},
                           {"exp", 0},
                           {"games", 0},
                           {"wins", 0},
                           {"totalScore", 0},
                           {"avatarVersion", 0},
                           {"gems", 100},
                           {"logic", 0},
                           {"tickets", 5},
                           {"lastTicket", "2026-01-01T00:00:00Z"},
                           {"plusExpiry", "1970-01-01T00:00:00Z"},
                           {"skips", 3},
                           {"surveys", 3},
                           {"reduces", 3},
                           {"retries", 3},
                           {"onlineFriends", 0}};
    EXPECT_EQ(loaded["data"].dump(), expected.dump());  // members in the client's order
    // The answer repeats the id of its request, and nextId still holds the last id Ask sent.
    EXPECT_EQ(loaded["id"], nextId);
}

TEST_F(GameServerTest, HandlesAreTrimmedCheckedAndUniqueWithoutCase) {
    Open(1);
    // The first two rows sit just outside the permitted length: 2 characters are too few and 21
    // too many, while 20 are accepted below. Spaces alone trim down to nothing.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ab", "handle/invalid"},
        {std::string(21, 'a'), "handle/invalid"},
        {"with space", "handle/invalid"},
        {"semi;colon", "handle/invalid"},
        {"Robert'); DROP TABLE accounts;--", "handle/invalid"},
        {"   ", "handle/invalid"},
    };
    for (const auto& [handle, code] : cases)
        EXPECT_EQ(Ask(1, "account/create", {{"handle", handle}}).value("error", ""), code) << handle;
    // The outer spaces are removed before the check and the trimmed name is stored. Later "A.B_3"
    // clashes with it, since uniqueness ignores case.
    EXPECT_EQ(Ask(1, "account/create", {{"handle", " a.b_3 "}})["data"].value("name", ""), "a.b_3");
    EXPECT_EQ(Ask(1, "account/create", {{"handle", std::string(20, 'z')}}).value("type", ""),
              "account/created");
    EXPECT_EQ(Ask(1, "account/create", {{"handle", "A.B_3"}}).value("error", ""), "handle/taken");
}

TEST_F(GameServerTest, RegistrationChecksInOrderAndLoginUsesIt) {
    Open(1);
    Ask(1, "account/create", {{"handle", "Guesty"}});
    const Json good = {{"firstName", "G"},
                       {"lastName", "Y"},
                       {"email", "g@y.org"},
                       {"password", "123456"},
                       {"dob", "2001-02-28 00:00:00"}};
    // Each row changes one field of a good registration. 2001 was no leap year, so 29 February is
    // refused though its format is right; 5 characters are too short for a password, while the 6
    // in the good one pass. A null name fails as a wrong type.
    const std::vector<std::pair<Json, std::string>> cases = {
        {{{"email", "g@y"}}, "email/invalid"},         {{{"email", "g y@y.org"}}, "email/invalid"},
        {{{"password", "12345"}}, "password/invalid"}, {{{"dob", "2001-02-29 00:00:00"}}, "dob/invalid"},
        {{{"dob", "17/05/1990"}}, "dob/invalid"},      {{{"firstName", nullptr}}, "request/invalid"},
    };
    for (const auto& [change, code] : cases) {
        // A fresh copy each round, so that one row's bad value does not carry over into the next.
        Json data = good;
        data.update(change);
        EXPECT_EQ(Ask(1, "account/register", data).value("error", ""), code) << change.dump();
    }
    // The account is still open to registration after six refusals, so a refused attempt leaves
    // nothing behind.
    ASSERT_EQ(Ask(1, "account/register", good).value("type", ""), "account/registered");

    Open(2);
    // A wrong password and an unknown email get the same error, so the answer does not tell which
    // addresses are registered.
    EXPECT_EQ(Ask(2, "account/login", {{"email", "g@y.org"}, {"password", "1234567"}}).value("error", ""),
              "account/credentials");
    EXPECT_EQ(Ask(2, "account/login", {{"email", "nobody@y.org"}, {"password", "123456"}}).value("error", ""),
              "account/credentials");
    // The email is matched without outer spaces or case. The name that comes back is the guest's
    // handle: registering added a login to the existing account and did not make a new one.
    const Json login = Ask(2, "account/login", {{"email", " G@Y.org "}, {"password", "123456"}});
    EXPECT_EQ(login.value("type", ""), "account/loggedin") << login.dump();
    EXPECT_EQ(login["data"].value("name", ""), "Guesty");
}

TEST_F(GameServerTest, NewerSignInSaysByeToTheOlderConnectionOnly) {
    auto first = Open(1);
    const Json account = Ask(1, "account/create", {{"handle", "Twice"}})["data"];
    auto bystander = Open(3);
    Ask(3, "account/create", {{"handle", "Other"}});

    auto second = Open(2);
    EXPECT_EQ(Ask(2, "account/auth", {{"userId", account["userId"]}, {"token", account["token"]}})
                  .value("type", ""),
              "account/authorized");
    // The farewell is the bare text "bye", not JSON, so it is compared as it stands.
    EXPECT_EQ(first->frames.back(), "bye");
    EXPECT_TRUE(first->closed);
    EXPECT_FALSE(bystander->closed);
    // The older connection is signed out at once, before its socket has gone.
    EXPECT_EQ(Ask(1, "account/load", {{"accountId", account["userId"]}}).value("error", ""),
              "account/unauthorized");
    EXPECT_FALSE(second->closed);
}

TEST_F(GameServerTest, AuthRefusesTokensOfOtherAccountsAndWrongTypes) {
    Open(1);
    const Json mine = Ask(1, "account/create", {{"handle", "Mine"}})["data"];
    const Json theirs = Ask(1, "account/create", {{"handle", "Theirs"}})["data"];
    Open(2);
    // The token is genuine but belongs to the other account, so it has to be checked together with
    // the user id.
    EXPECT_EQ(
        Ask(2, "account/auth", {{"userId", mine["userId"]}, {"token", theirs["token"]}}).value("error", ""),
        "account/token");
    // The right id sent as text is refused for its type. The -1 with an empty token below has the
    // right types and so fails as a bad token instead.
    EXPECT_EQ(Ask(2, "account/auth",
                  {{"userId", std::to_string(mine["userId"].get<int>())}, {"token", mine["token"]}})
                  .value("error", ""),
              "request/invalid");
    EXPECT_EQ(Ask(2, "account/auth", {{"userId", -1}, {"token", ""}}).value("error", ""), "account/token");
}

TEST_F(GameServerTest, ConsoleCommandsReachEveryConnection) {
    auto guest = Open(1);
    auto player = Open(2);
    const Json account = Ask(2, "account/create", {{"handle", "Banme"}})["data"];

    EXPECT_EQ(game.RunCommand("message Hello \"all\""), Server::GameServer::Outcome::KeepRunning);
    // A push has no id, unlike an answer. The quotes typed on the console must arrive escaped, or
    // the frame would not be valid JSON.
    const std::string push = R"({"type":"server/message","data":{"message":"Hello \"all\""}})";
    EXPECT_EQ(guest->frames.back(), push);
    EXPECT_EQ(player->frames.back(), push);

    // Taken before the loop, so one comparison afterwards shows that none of the ignored lines
    // sent the guest anything.
    const std::size_t before = guest->frames.size();
    // Unknown commands, missing or bad arguments and broken codes are passed over without stopping
    // the server. "quit now" is among them: only the bare word quits.
    for (const char* ignored :
         {"", "message", "ban", "ban x", "ban -3", "frobnicate", "quit now", "code", "code {not json",
          R"(code {"code":"two words"})", R"(code {"code":"X","gems":-1})"})
        EXPECT_EQ(game.RunCommand(ignored), Server::GameServer::Outcome::KeepRunning) << ignored;
    EXPECT_EQ(guest->frames.size(), before);

    game.RunCommand("ban " + std::to_string(account["userId"].get<int>()));
    Open(3);
    // The id and token are valid, so account/banned shows that the ban itself refuses the sign-in.
    EXPECT_EQ(Ask(3, "account/auth", {{"userId", account["userId"]}, {"token", account["token"]}})
                  .value("error", ""),
              "account/banned");

    game.RunCommand("bye");
    EXPECT_EQ(guest->frames.back(), "bye");
    EXPECT_TRUE(guest->closed && player->closed);
    // Saying bye closed the connections but left the server running; it is quit that returns the
    // other outcome.
    EXPECT_EQ(game.RunCommand("quit"), Server::GameServer::Outcome::Quit);
}

TEST_F(GameServerTest, ClosedConnectionsGetNothingMore) {
    auto peer = Open(1);
    // From here the server must treat the connection as gone. The fixture still holds the peer, so
    // an answer to the late ping or the broadcast would be recorded and noticed.
    game.OnClose(1);
    game.OnFrame(1, "ping");
    game.RunCommand("message after");
    EXPECT_TRUE(peer->frames.empty());
}

TEST_F(GameServerTest, PicturesAnswerOnlyAvatarsOfExistingAccounts) {
    Open(1);
    const int userId = Ask(1, "account/create", {{"handle", "Pictured"}})["data"]["userId"];
    // The query is not part of the id, and an account that has uploaded nothing still gets a PNG.
    const auto avatar = Http({"GET", "/image/avatar/" + std::to_string(userId) + "?v=2", "", ""});
    EXPECT_EQ(avatar.status, 200);
    EXPECT_EQ(avatar.contentType, "image/png");
    EXPECT_EQ(Http({"POST", "/image/avatar/" + std::to_string(userId), "", ""}).status, 405);
    // Ids must be plain decimal numbers of existing accounts. 4294967296 is 2^32, which would turn
    // into 0 if cut to 32 bits; %31 is an encoded "1" and is not decoded; the last target only
    // resembles the avatar path.
    for (const std::string& target : std::vector<std::string>{
             "/image/avatar/" + std::to_string(userId + 1), "/image/avatar/0", "/image/avatar/4294967296",
             "/image/avatar/-1", "/image/avatar/1/2", "/image/avatar/%31", "/image/avatarx/1"})
        EXPECT_EQ(Http({"GET", target, "", ""}).status, 404) << target;
}

TEST_F(GameServerTest, AnAvatarIsAnsweredOnceDecodedAndOnePerPlayerIsDecodedAtATime) {
    Open(1);
    const Json account = Ask(1, "account/create", {{"handle", "Uploader"}})["data"];
    // Builds a multipart body with the boundary "b": each part opens with --b, a blank line ends
    // its headers, and --b-- closes the form. The user and token travel as fields beside the
    // picture.
    const auto form = [&](const std::string& png) {
        std::string body;
        for (const auto& [name, value] :
             {std::pair<std::string, std::string>{"user", std::to_string(account["userId"].get<int>())},
              {"token", account["token"]}})
            body += "--b\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
        body +=
            "--b\r\nContent-Disposition: form-data; name=\"avatar\"; filename=\"a.png\"\r\n"
            "Content-Type: image/png\r\n\r\n" +
            png + "\r\n--b--\r\n";
        return Server::HttpRequest{"POST", "/image/avatar/upload", "multipart/form-data; boundary=b", body};
    };
    // 2 x 2 pixels at 4 bytes each make the 16 bytes.
    const std::string png = Server::PngEncoder::Encode(2, 2, std::vector<std::uint8_t>(16, 0x7f));
    std::vector<int> answers;
    // Calls OnHttp directly, because the Http helper would tick and finish the decoding before a
    // second upload could overlap it.
    const auto upload = [&](const std::string& bytes) {
        game.OnHttp(form(bytes), [&](Server::HttpResponse response) { answers.push_back(response.status); });
    };
    upload(png);
    upload(png);  // while the first is decoded
    // The second upload is refused at once while the first still waits for the tick, so 429 comes
    // before 200 in the list.
    EXPECT_EQ(answers, std::vector<int>{429});
    game.OnTick();
    EXPECT_EQ(answers, (std::vector<int>{429, 200}));
    // A PNG's end chunk takes 12 bytes: length, type and checksum, 4 each. Cutting 8 leaves only
    // the length, so decoding fails with 415.
    upload(png.substr(0, png.size() - 8));  // without its end chunk
    game.OnTick();
    // The failed picture must also free the player's place, or this upload would get 429.
    upload(png);
    game.OnTick();
    EXPECT_EQ(answers, (std::vector<int>{429, 200, 415, 200}));
}

// Tight limits, so that a few requests reach them.
Server::AccountLimits TightLimits() {
    Server::AccountLimits limits;
    // Each pair is a count and a period in milliseconds: 3 checks in 10 seconds, 2 guests in 60.
    // The address limits are one higher than those per connection, so a second connection can take
    // the last place and then meet the address limit.
    limits.checksPerConnection = {3, 10'000};
    limits.checksPerAddress = {4, 10'000};
    limits.checksRunningPerAddress = 2;
    limits.guestsPerConnection = {2, 60'000};
    limits.guestsPerAddress = {3, 60'000};
    return limits;
}

class AccountLimitsTest : public GameServerTest {
  protected:
    AccountLimitsTest() : GameServerTest(TightLimits()) {}

    // Sends a login without running the pool's answers, so that its check stays running.
    void SendLogin(Server::ConnectionId connection) {
        game.OnFrame(connection, Json({{"id", ++nextId},
                                       {"type", "account/login"},
                                       {"data", {{"email", "a@b.org"}, {"password", "secret1"}}}})
                                     .dump());
    }

    // Reads the last frame without sending or ticking. It is empty both when nothing has arrived
    // and when the frame is no error.
    std::string LastError(Server::ConnectionId connection) {
        const auto& frames = peers.at(connection)->frames;
        return frames.empty() ? "" : Json::parse(frames.back()).value("error", "");
    }
};

TEST_F(AccountLimitsTest, GuestsArePacedPerConnectionAndPerAddress) {
    Open(1);
    Open(2);
    Open(3, "10.0.0.9");
    EXPECT_EQ(Ask(1, "account/create", {{"handle", "Ab"}}).value("error", ""), "handle/invalid");
    EXPECT_EQ(Ask(1, "account/create", {{"handle", "One"}}).value("type", ""), "account/created");
    EXPECT_EQ(Ask(1, "account/create", {{"handle", "one"}}).value("error", ""), "handle/taken");
    EXPECT_EQ(Ask(1, "account/create", {{"handle", "Two"}}).value("type", ""), "account/created");
    // Refused handles did not count; two accounts did.
    const Json limited = Ask(1, "account/create", {{"handle", "Three"}});
    EXPECT_EQ(limited.value("error", ""), "account/limited");
    // Given in seconds and rounded to the full period of 60'000 ms, since the fake clock has not
    // moved.
    EXPECT_EQ(limited["data"].value("retryAfter", 0), 60);

    // The address has one guest left, shared by its connections; another address has its own.
    EXPECT_EQ(Ask(2, "account/create", {{"handle", "Three"}}).value("type", ""), "account/created");
    // Connection 2 has made only one of its two guests, so it is the address, with 2 + 1 = 3, that
    // refuses. "Four" stays free for the other address to take.
    EXPECT_EQ(Ask(2, "account/create", {{"handle", "Four"}}).value("error", ""), "account/limited");
    EXPECT_EQ(Ask(3, "account/create", {{"handle", "Four"}}).value("type", ""), "account/created");

    time->Advance(std::chrono::seconds(60));
    EXPECT_EQ(Ask(2, "account/create", {{"handle", "Five"}}).value("type", ""), "account/created");
}

TEST_F(AccountLimitsTest, PasswordChecksArePacedAndBoundedWhileTheyRun) {
    Open(1);
    Open(2);
    Open(3, "10.0.0.9");
    // Two checks may run at once per address; the next waits for one to finish.
    SendLogin(1);
    SendLogin(1);
    // The address already has two checks running, so this one is refused at once, without a tick.
    // It uses up nothing: connection 2 still gets a check further down.
    SendLogin(2);
    EXPECT_EQ(LastError(2), "account/limited");
    EXPECT_TRUE(peers.at(1)->frames.empty());
    // Finishes both pending checks; only now does connection 1 receive its two answers.
    game.OnTick();
    EXPECT_EQ(peers.at(1)->frames.size(), 2u);
    EXPECT_EQ(LastError(1), "account/credentials");

    // Three checks per connection: the third is left, then the connection waits.
    EXPECT_EQ(Ask(1, "account/login", {{"email", "a@b.org"}, {"password", "x"}}).value("error", ""),
              "account/credentials");
    EXPECT_EQ(Ask(1, "account/login", {{"email", "a@b.org"}, {"password", "x"}}).value("error", ""),
              "account/limited");
    // Four per address: connection 2 has the last one, then the address waits too.
    EXPECT_EQ(Ask(2, "account/login", {{"email", "a@b.org"}, {"password", "x"}}).value("error", ""),
              "account/credentials");
    EXPECT_EQ(Ask(2, "account/login", {{"email", "a@b.org"}, {"password", "x"}}).value("error", ""),
              "account/limited");
    EXPECT_EQ(Ask(3, "account/login", {{"email", "a@b.org"}, {"password", "x"}}).value("error", ""),
              "account/credentials");

    // Registration checks a password too, and counts with logins.
    EXPECT_EQ(Ask(3, "account/create", {{"handle", "Signee"}}).value("type", ""), "account/created");
    const Json registration = {{"firstName", "S"},
                               {"lastName", "I"},
                               {"email", "s@i.org"},
                               {"password", "secret1"},
                               {"dob", "2001-02-28 00:00:00"}};
    // For this address it is the second check: login, registration, login make 3, and the next
    // login is refused even with the right password.
    EXPECT_EQ(Ask(3, "account/register", registration).value("type", ""), "account/registered");
    EXPECT_EQ(Ask(3, "account/login", {{"email", "s@i.org"}, {"password", "secret1"}}).value("type", ""),
              "account/loggedin");
    EXPECT_EQ(Ask(3, "account/login", {{"email", "s@i.org"}, {"password", "secret1"}}).value("error", ""),
              "account/limited");

    // The checks' full period passes, so connection 1, refused above, may try again.
    time->Advance(std::chrono::seconds(10));
    EXPECT_EQ(Ask(1, "account/login", {{"email", "a@b.org"}, {"password", "x"}}).value("error", ""),
              "account/credentials");
}

TEST_F(GameServerTest, AnswersOfPasswordChecksForClosedConnectionsAreDropped) {
    auto peer = Open(1);
    auto other = Open(2);
    // Sent with OnFrame because Ask would tick and finish the check. The connection has to close
    // while the check is pending, so that the tick finds an answer with nowhere to go.
    game.OnFrame(1, R"({"id":1,"type":"account/login","data":{"email":"a@b.org","password":"secret1"}})");
    game.OnClose(1);
    game.OnTick();
    EXPECT_TRUE(peer->frames.empty());
    // The answer must not reach another open connection either.
    EXPECT_TRUE(other->frames.empty());
}

}  // namespace
}  // namespace ServerTesting
