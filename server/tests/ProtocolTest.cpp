// Protocol tests: the real vorlo-server process, spoken to over real TLS by scripted clients.
#include "AdSignature.h"
#include "HttpsFetch.h"
#include "PngEncoder.h"
#include "ServerLauncher.h"
#include "TestClient.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <fstream>
#include <map>
#include <sstream>

namespace ServerTesting {
namespace {

// Starts the server as a process of its own and checks what comes back on the game port, the
// picture port, the console and the exit status. Fixture tests get a fresh server from SetUp, open
// connections with Connect and obtain an account and its token from CreateGuest. Console commands
// take effect at some later moment, so tests that depend on one go through ConsoleAndWait. The
// last two tests launch servers themselves because they restart one on the same directory or end
// it in different ways. ReadFile yields an empty string for a file it cannot open, which then
// fails the comparison.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

class ProtocolTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(server.Start()) << "vorlo-server did not start"; }

    // The checks in here are EXPECT because the fatal macros work only in functions that return
    // void; after a failure the caller still gets the client.
    std::unique_ptr<TestClient> Connect() {
        auto client = std::make_unique<TestClient>(server.GamePort(), server.CaFile());
        EXPECT_TRUE(client->Connected()) << client->Failure();
        // Once "pong" is back the game logic knows the connection, so console pushes reach it.
        client->SendText("ping");
        EXPECT_EQ(client->Next(), "pong");
        return client;
    }

    // A new guest account signed in on client; returns the create reply's data.
    Json CreateGuest(TestClient& client, const std::string& handle) {
        const Json reply = client.Request("account/create", {{"handle", handle}});
        EXPECT_EQ(reply.value("type", ""), "account/created") << reply.dump();
        // If the create was refused, the failure is already recorded and the caller gets an empty
        // object, or whatever data the reply had.
        return reply.value("data", Json::object());
    }

    // Runs a console line and waits until the server has handled it: console lines are handled in
    // order, so the announcement that follows arrives only after it.
    void ConsoleAndWait(const std::string& line, TestClient& witness) {
        server.Console(line);
        server.Console("message sync");
        // Frames that reach the witness before the announcement are read and dropped, so it must
        // not be a client whose pushes the test still wants to check. The loop ends with a failure
        // once Next has no frame to give.
        while (auto frame = witness.Next()) {
            // The quotes are part of the search, so the word has to be a whole JSON string, as it
            // is in the announcement.
            if (frame->find("\"sync\"") != std::string::npos) return;
        }
        ADD_FAILURE() << "the console did not answer";
    }

    ServerLauncher server;
};

TEST_F(ProtocolTest, StartPrintsItsAddressesAndWritesThePortsFile) {
    // A fatal check, because the three lines are indexed below.
    ASSERT_GE(server.Output().size(), 3u);
    EXPECT_EQ(server.Output()[0],
              "vorlo-server: listening on wss://127.0.0.1:" + std::to_string(server.GamePort()));
    EXPECT_EQ(server.Output()[1],
              "vorlo-server: pictures on https://127.0.0.1:" + std::to_string(server.ImagePort()));
    EXPECT_EQ(server.Output()[2], "vorlo-server: CA certificate at " + server.DataDir() + "/ca.pem");
    // With exceptions turned off, a missing or malformed file parses to a discarded value, which
    // fails the comparison instead of throwing.
    const Json ports = Json::parse(ReadFile(server.DataDir() + "/ports.json"), nullptr, false);
    EXPECT_EQ(ports, Json({{"game", server.GamePort()}, {"image", server.ImagePort()}}));

    Connect();  // answers "ping" with "pong"
}

TEST_F(ProtocolTest, AccountsCreateRegisterLoginAuthAndLoad) {
    auto guest = Connect();
    // Surrounding spaces are trimmed from the handle, while a space inside one is refused further
    // down.
    const Json created = CreateGuest(*guest, "  Quizzer_1 ");
    EXPECT_EQ(created.value("name", ""), "Quizzer_1");
    ASSERT_TRUE(created["userId"].is_number_unsigned());
    const std::int64_t userId = created["userId"];
    const std::string token = created.value("token", "");
    EXPECT_GE(token.size(), 32u);

    // The creating connection is signed in and loads its own profile, private members included.
    const Json own = guest->Request("account/load", {{"accountId", userId}});
    ASSERT_EQ(own.value("type", ""), "account/loaded") << own.dump();
    const Json& profile = own["data"];
    EXPECT_EQ(profile.value("id", 0), userId);
    EXPECT_EQ(profile.value("name", ""), "Quizzer_1");
    // The fallback of -1 tells a missing member from a real zero: logic is expected to be 0, and a
    // fallback of 0 would hide its absence.
    EXPECT_EQ(profile.value("gems", -1), 100);
    EXPECT_EQ(profile.value("logic", -1), 0);
    EXPECT_EQ(profile.value("tickets", -1), 5);
    EXPECT_GT(profile.value("skips", 0), 0);
    EXPECT_EQ(profile.value("onlineFriends", -1), 0);
    // Only the length is compared, 20 characters, which checks the shape of the time and not its
    // value.
    EXPECT_EQ(profile.value("lastTicket", "").size(), std::string("2026-12-23T10:00:00Z").size());
    EXPECT_EQ(profile.value("plusExpiry", ""), "1970-01-01T00:00:00Z");

    // Differs from the existing "Quizzer_1" in case alone, so handles are compared without regard
    // to case.
    EXPECT_EQ(guest->Request("account/create", {{"handle", "quizzer_1"}}).value("error", ""), "handle/taken");
    EXPECT_EQ(guest->Request("account/create", {{"handle", "no spaces"}}).value("error", ""),
              "handle/invalid");

    // Registration: each refusal, then success, then a second attempt.
    const Json good = {{"firstName", "Ada"},
                       {"lastName", "Quiz"},
                       {"email", "ada@example.com"},
                       {"password", "secret1"},
                       {"dob", "1990-05-17 00:00:00"}};
    // Each entry overrides one member of the valid registration, so the code it draws belongs to
    // that member. A password of the wrong JSON type gives "request/invalid", not the code for a
    // bad password.
    const std::vector<std::pair<Json, std::string>> refusals = {
        {{{"email", "not-an-address"}}, "email/invalid"},
        {{{"password", "short"}}, "password/invalid"},
        {{{"password", 123456}}, "request/invalid"},
    };
    for (const auto& [change, code] : refusals) {
        Json data = good;
        data.update(change);
        EXPECT_EQ(guest->Request("account/register", data).value("error", ""), code) << change.dump();
    }
    // This comes after the refusals on purpose: had one of them registered the account, the answer
    // here would be "error/registered".
    EXPECT_EQ(guest->Request("account/register", good).value("type", ""), "account/registered");
    EXPECT_EQ(guest->Request("account/register", good).value("error", ""), "error/registered");

    auto other = Connect();
    CreateGuest(*other, "Rival");
    Json stolen = good;
    // The same address in another case still counts as taken.
    stolen["email"] = "ADA@example.com";
    EXPECT_EQ(other->Request("account/register", stolen).value("error", ""), "email/exists");

    // Another player's profile carries only the public members.
    const Json seen = other->Request("account/load", {{"accountId", userId}});
    ASSERT_EQ(seen.value("type", ""), "account/loaded");
    EXPECT_EQ(seen["data"].value("name", ""), "Quizzer_1");
    for (const char* member :
         {"gems", "logic", "tickets", "lastTicket", "plusExpiry", "skips", "onlineFriends"})
        EXPECT_FALSE(seen["data"].contains(member)) << member;
    EXPECT_EQ(other->Request("account/load", {{"accountId", 999999}}).value("error", ""), "account/invalid");

    // Login: wrong password, then the right one, which signs this connection in.
    auto device = Connect();
    EXPECT_EQ(device->Request("account/login", {{"email", "ada@example.com"}, {"password", "wrong!!"}})
                  .value("error", ""),
              "account/credentials");
    const Json login =
        device->Request("account/login", {{"email", "ada@example.com"}, {"password", "secret1"}});
    ASSERT_EQ(login.value("type", ""), "account/loggedin") << login.dump();
    EXPECT_EQ(login["data"].value("userId", 0), userId);
    EXPECT_EQ(login["data"].value("registered", false), true);
    // A login issues a new token, yet the one from creation stays valid and is used again below.
    EXPECT_NE(login["data"].value("token", ""), token);
    // gems is a private member, so seeing it proves that the login signed in this very connection.
    EXPECT_EQ(device->Request("account/load", {{"accountId", userId}})["data"].value("gems", -1), 100);

    // The newer sign-in wins: the first connection is told "bye" and closed.
    EXPECT_EQ(guest->Next(), "bye");
    EXPECT_TRUE(guest->WaitClosed());

    // Auth with the token from creation on a fresh connection; a wrong token is refused.
    auto later = Connect();
    // One extra character makes the token wrong. The refusal leaves the connection open, so the
    // right token can follow on it.
    EXPECT_EQ(later->Request("account/auth", {{"userId", userId}, {"token", token + "0"}}).value("error", ""),
              "account/token");
    const Json auth = later->Request("account/auth", {{"userId", userId}, {"token", token}});
    EXPECT_EQ(auth.value("type", ""), "account/authorized") << auth.dump();
    EXPECT_EQ(auth["data"].value("registered", false), true);
    // Signing in by token displaces the earlier connection just as the login did.
    EXPECT_EQ(device->Next(), "bye");
}

TEST_F(ProtocolTest, RequestsBeforeSignInAndAfterLogoutAreRefused) {
    auto client = Connect();
    // The data suits none but the first type, and still every answer is "account/unauthorized":
    // the sign-in is checked before the members of the request.
    for (const char* type : {"account/load", "account/register", "account/logout"})
        EXPECT_EQ(client->Request(type, {{"accountId", 1}}).value("error", ""), "account/unauthorized")
            << type;

    const Json created = CreateGuest(*client, "Leaver");
    const Json logout = client->Request("account/logout");
    // Logging out ends the sign-in but not the connection, which goes on to answer the requests
    // below.
    EXPECT_EQ(logout.value("type", ""), "account/loggedout");
    EXPECT_EQ(client->Request("account/load", {{"accountId", created["userId"]}}).value("error", ""),
              "account/unauthorized");
    // The token that logged out no longer signs in.
    EXPECT_EQ(client->Request("account/auth", {{"userId", created["userId"]}, {"token", created["token"]}})
                  .value("error", ""),
              "account/token");
}

TEST_F(ProtocolTest, HostileFramesAreAnsweredWhileOthersAreServed) {
    auto hostile = Connect();
    auto bystander = Connect();
    const Json account = CreateGuest(*bystander, "Bystander");
    // Ping shows that the connection is alive; loading the account shows that its sign-in survived
    // too.
    auto bystanderStillServed = [&] {
        bystander->SendText("ping");
        EXPECT_EQ(bystander->Next(), "pong");
        EXPECT_EQ(bystander->Request("account/load", {{"accountId", account["userId"]}}).value("type", ""),
                  "account/loaded");
    };

    struct Case {
        std::string frame;
        std::string reply;
    };
    // Replies are compared as text. A readable integer id is echoed even when the rest is wrong,
    // as with 7 and a numeric type, while an id that is a string or cannot be read becomes -1. The
    // two runs of 30000 brackets make a 60000-byte frame, which is answered and does not close the
    // connection.
    const std::vector<Case> cases = {
        {"not json at all", R"({"id":-1,"error":"request/invalid"})"},
        {"[1,2,3]", R"({"id":-1,"error":"request/invalid"})"},
        {R"({"id":"7","type":"account/create"})", R"({"id":-1,"error":"request/invalid"})"},
        {R"({"id":7,"type":42})", R"({"id":7,"error":"request/invalid"})"},
        {R"({"id":8,"type":"account/create","data":[]})", R"({"id":8,"error":"request/invalid"})"},
        {R"({"id":9,"type":"account/create","data":{"handle":17}})", R"({"id":9,"error":"request/invalid"})"},
        {R"({"id":10,"type":"account/auth","data":{"userId":1.5,"token":"x"}})",
         R"({"id":10,"error":"request/invalid"})"},
        {R"({"id":11,"type":"no/such/thing"})", R"({"id":11,"error":"request/unknown"})"},
        {std::string(30000, '[') + std::string(30000, ']'), R"({"id":-1,"error":"request/invalid"})"},
        // Nested deeper than any request goes: refused before it is built, so its id is not read.
        {R"({"id":13,"type":"account/create","data":{"handle":)" + std::string(20, '[') +
             std::string(20, ']') + "}}",
         R"({"id":-1,"error":"request/invalid"})"},
    };
    for (const auto& c : cases) {
        hostile->SendText(c.frame);
        // All cases share one connection, so each reply also shows that the frame before it did
        // not close it.
        EXPECT_EQ(hostile->Next(), c.reply) << c.frame.substr(0, 80);
    }
    bystanderStillServed();

    // The handle alone is 71680 bytes. A frame of this size gets no reply: the connection is
    // closed with 1009, the WebSocket code for a message that is too big.
    hostile->SendText(R"({"id":12,"type":"account/create","data":{"handle":")" + std::string(70 * 1024, 'a') +
                      "\"}}");
    EXPECT_TRUE(hostile->WaitClosed());
    EXPECT_EQ(hostile->CloseCode(), 1009);
    bystanderStillServed();
}

TEST_F(ProtocolTest, HostileInputFromASignedInPlayerIsBoundedAndTheServerGoesOn) {
    auto player = Connect();
    const Json account = CreateGuest(*player, "Intruder");
    const std::string userId = std::to_string(account["userId"].get<std::int64_t>());
    const std::string token = account["token"];

    const Json registration = {{"firstName", "Ina"},
                               {"lastName", "Truder"},
                               {"email", "ina@example.com"},
                               {"password", "secret1"},
                               {"dob", "1999-09-09 00:00:00"}};
    struct Case {
        std::string what;
        std::string type;
        Json change;  // merged into the base data of the type
        std::string error;
    };
    // The length cases go one past their limit, 51 characters and 129 bytes. The control character
    // sits in a split literal because \x07 would otherwise swallow the hex digits d and e that
    // follow it.
    const std::vector<Case> cases = {
        {"first name over 50 characters",
         "account/register",
         {{"firstName", std::string(51, 'n')}},
         "name/invalid"},
        {"control character in a name",
         "account/register",
         {{"lastName",
           "Tru\x07"
           "der"}},
         "name/invalid"},
        {"line break in a name", "account/register", {{"firstName", "In\na"}}, "name/invalid"},
        {"blank name", "account/register", {{"lastName", "   "}}, "name/invalid"},
        {"born before 1900", "account/register", {{"dob", "1899-12-31 00:00:00"}}, "dob/invalid"},
        {"born in the future", "account/register", {{"dob", "2999-01-01 00:00:00"}}, "dob/invalid"},
        {"password over 128 bytes",
         "account/register",
         {{"password", std::string(129, 'p')}},
         "password/invalid"},
        {"login password over 128 bytes",
         "account/login",
         {{"email", "ina@example.com"}, {"password", std::string(129, 'p')}},
         "account/credentials"},
        {"token over 128 bytes",
         "account/auth",
         {{"userId", account["userId"]}, {"token", token + std::string(128, 'x')}},
         "account/token"},
    };
    for (const auto& c : cases) {
        // Registrations start from a valid form and have a single member replaced; for the other
        // types the change is the whole of the data.
        Json data = c.type == "account/register" ? registration : Json::object();
        data.update(c.change);
        EXPECT_EQ(player->Request(c.type, data).value("error", ""), c.error) << c.what;
    }
    // Names are counted in characters: fifty two-byte letters fit, trimmed of surrounding spaces.
    Json longest = registration;
    // Fifty of these letters take 100 bytes, so a limit counted in bytes would refuse the name.
    std::string fifty;
    for (int i = 0; i < 50; ++i) fifty += "\u00e9";
    longest["firstName"] = " " + fifty + " ";
    // Success also shows that none of the refused forms above registered the account.
    EXPECT_EQ(player->Request("account/register", longest).value("type", ""), "account/registered");

    const std::string base = "https://127.0.0.1:" + std::to_string(server.ImagePort());
    const std::string png = Server::PngEncoder::Encode(4, 4, std::vector<std::uint8_t>(64, 0x40));
    std::vector<FormField> crowded = {
        {"user", userId, "", ""}, {"token", token, "", ""}, {"avatar", png, "a.png", "image/png"}};
    // Three real fields and 14 extras make 17 parts, one over the limit. The first three are
    // valid, which leaves the count as the reason for the refusal.
    for (int i = 0; i < 14; ++i) crowded.push_back({"extra" + std::to_string(i), "x", "", ""});
    // Offer data nested a million levels deep, from the player's own token: refused, not walked.
    const std::string deepOffer = R"({"user":)" + userId + R"(,"token":")" + token + R"(","data":)" +
                                  std::string(1'000'000, '[') + std::string(1'000'000, ']') + "}";
    struct HttpCase {
        std::string what;
        FetchResult result;
        long status;
    };
    // The offer is signed with the key from the server's own data directory, so its nesting is
    // what gets it refused and not its signature. The 9000 digits make the request line too long,
    // which HTTP reports as 431. All three requests are finished before the loop below compares
    // them.
    const std::vector<HttpCase> http = {
        {"upload of over 16 parts", HttpsPostForm(base + "/image/avatar/upload", server.CaFile(), crowded),
         400},
        {"advertisement offer nested too deeply",
         HttpsPost(
             base + "/ad/rewarded?signature=" +
                 Server::AdSignature::Sign(Server::AdSignature::LoadOrCreate(server.DataDir()), deepOffer),
             server.CaFile(), deepOffer),
         400},
        {"request line over the header limit",
         HttpsGet(base + "/image/avatar/" + std::string(9000, '1'), server.CaFile()), 431},
    };
    for (const auto& c : http) EXPECT_EQ(c.result.status, c.status) << c.what << " " << c.result.error;

    // The server goes on, and the well-formed upload still works.
    crowded.resize(3);
    // The resize keeps user, token and avatar, the same three fields that were refused together
    // with the extras.
    EXPECT_EQ(HttpsPostForm(base + "/image/avatar/upload", server.CaFile(), crowded).status, 200);
    player->SendText("ping");
    EXPECT_EQ(player->Next(), "pong");
}

// Registers a guest on client with this e-mail and password.
void Register(TestClient& client, const std::string& email, const std::string& password) {
    // The client has to be signed in as a guest already, or the answer would be
    // "account/unauthorized".
    const Json reply = client.Request("account/register", {{"firstName", "Flo"},
                                                           {"lastName", "Od"},
                                                           {"email", email},
                                                           {"password", password},
                                                           {"dob", "1990-01-01 00:00:00"}});
    EXPECT_EQ(reply.value("type", ""), "account/registered") << reply.dump();
}

TEST_F(ProtocolTest, ALoginFloodOnOneConnectionLeavesEveryoneElseServed) {
    auto bystander = Connect();
    const Json account = CreateGuest(*bystander, "Bystander");
    // The account exists, so the guesses below are wrong passwords for a known address.
    Register(*bystander, "flood@example.com", "secret1");

    auto flooder = Connect();
    constexpr int kFlood = 170;
    // SendText does not wait for a reply, so all 170 logins are on their way before the bystander
    // asks for anything.
    for (int id = 1; id <= kFlood; ++id)
        flooder->SendText(
            Json({{"id", id},
                  {"type", "account/login"},
                  {"data", {{"email", "flood@example.com"}, {"password", "guess" + std::to_string(id)}}}})
                .dump());
    // Password checks run beside the game logic: the bystander is answered while the flood's
    // checks are still under way, not after them.
    bystander->SendText("ping");
    EXPECT_EQ(bystander->Next(), "pong");
    EXPECT_EQ(bystander->Request("account/load", {{"accountId", account["userId"]}}).value("type", ""),
              "account/loaded");
    std::vector<std::string> answers;
    while (auto frame = flooder->Next(0ms)) answers.push_back(*frame);
    // Next(0ms) took only what had already arrived. If all 170 answers were in by now, the
    // bystander's replies would not show that it was served during the flood.
    EXPECT_LT(answers.size(), kFlood);

    // Every login is answered: a few were checked, the rest refused over the connection's limit.
    while (answers.size() < kFlood)
        if (auto frame = flooder->Next(10s))
            answers.push_back(*frame);
        else
            break;
    std::map<std::string, int> errors;
    for (const std::string& answer : answers) {
        const Json reply = Json::parse(answer);
        // A reply without an error is counted under "none", so a guess that got in would add a key
        // and fail the comparison below.
        ++errors[reply.value("error", "none")];
        if (reply.value("error", "") == "account/limited") {
            // A refusal over the limit names a wait of at least 1, so a client is not told to try
            // again at once.
            EXPECT_GE(reply["data"].value("retryAfter", 0), 1);
        }
    }
    // 5 checked and 165 limited add up to the 170 sent; the whole map is compared, so no other
    // error may occur.
    EXPECT_EQ(errors,
              (std::map<std::string, int>{{"account/credentials", 5}, {"account/limited", kFlood - 5}}));
    bystander->SendText("ping");
    EXPECT_EQ(bystander->Next(), "pong");
}

TEST_F(ProtocolTest, AnUnknownEmailIsRefusedLikeAWrongPassword) {
    auto owner = Connect();
    CreateGuest(*owner, "Owner");
    Register(*owner, "known@example.com", "secret1");

    auto guesser = Connect();
    // The id differs from request to request, so it is removed and the rest of the reply can be
    // compared whole. Three logins on this connection stay below the five that were checked in the
    // flood test.
    const auto refusal = [&](const std::string& email) {
        Json reply = guesser->Request("account/login", {{"email", email}, {"password", "wrong!!"}});
        reply.erase("id");
        return reply;
    };
    const Json known = refusal("known@example.com");
    EXPECT_EQ(known, Json({{"error", "account/credentials"}}));
    // The reply is identical for a wrong password, an unknown address and text that is no address,
    // so it does not tell which addresses have an account.
    EXPECT_EQ(refusal("unknown@example.com"), known);
    EXPECT_EQ(refusal("not even an address"), known);
}

TEST_F(ProtocolTest, ConsoleMessageAndByeReachEveryConnection) {
    // This connection never signs in, which shows that announcements and "bye" go to connections
    // and not just to signed-in players.
    auto first = Connect();
    auto second = Connect();
    CreateGuest(*second, "Listener");

    server.Console("message Maintenance at noon, back soon!");
    // Compared as text: the push carries no id, and the order of its members counts.
    const std::string push =
        R"({"type":"server/message","data":{"message":"Maintenance at noon, back soon!"}})";
    EXPECT_EQ(first->Next(), push);
    EXPECT_EQ(second->Next(), push);

    server.Console("bye");
    EXPECT_EQ(first->Next(), "bye");
    EXPECT_EQ(second->Next(), "bye");
    EXPECT_TRUE(first->WaitClosed());
    EXPECT_TRUE(second->WaitClosed());
    // The server itself goes on.
    Connect();
}

TEST_F(ProtocolTest, BannedAccountsCannotSignIn) {
    auto client = Connect();
    const Json account = CreateGuest(*client, "Cheater");
    const std::int64_t userId = account["userId"];
    // Registering gives the account a password, so the ban can be tried against both ways of
    // signing in.
    ASSERT_EQ(client
                  ->Request("account/register", {{"firstName", "C"},
                                                 {"lastName", "H"},
                                                 {"email", "cheat@example.com"},
                                                 {"password", "letmein"},
                                                 {"dob", "2000-01-01 00:00:00"}})
                  .value("type", ""),
              "account/registered");
    // A connection that is not signed in as the banned account takes the announcement, so the wait
    // does not depend on what the ban does to the player's own connection.
    auto witness = Connect();
    ConsoleAndWait("ban " + std::to_string(userId), *witness);

    auto device = Connect();
    // The token and the password are both right, so the ban alone explains the refusals.
    const Json auth = {{"userId", userId}, {"token", account["token"]}};
    const Json login = {{"email", "cheat@example.com"}, {"password", "letmein"}};
    EXPECT_EQ(device->Request("account/auth", auth).value("error", ""), "account/banned");
    EXPECT_EQ(device->Request("account/login", login).value("error", ""), "account/banned");

    ConsoleAndWait("unban " + std::to_string(userId), *witness);
    // The token from creation works again after the unban, so a ban blocks it without revoking it.
    EXPECT_EQ(device->Request("account/auth", auth).value("type", ""), "account/authorized");
}

TEST_F(ProtocolTest, AvatarsAreServedOverHttps) {
    auto client = Connect();
    const std::int64_t userId = CreateGuest(*client, "Painter")["userId"];
    const std::string base = "https://127.0.0.1:" + std::to_string(server.ImagePort());

    // No avatar was uploaded for this account, so this is the default picture; the second fetch
    // below shows that it stays the same from one request to the next.
    const FetchResult avatar = HttpsGet(base + "/image/avatar/" + std::to_string(userId), server.CaFile());
    ASSERT_EQ(avatar.status, 200) << avatar.error;
    EXPECT_EQ(avatar.contentType, "image/png");
    EXPECT_EQ(avatar.body.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(HttpsGet(base + "/image/avatar/" + std::to_string(userId), server.CaFile()).body, avatar.body);

    // 987654 is a well-formed id without an account, and "1x" begins like a number but is not one.
    // The paths that name ca-key.pem must not reach the key file in the data directory.
    for (const std::string path : {"/image/avatar/987654", "/image/avatar/../../ca-key.pem", "/image/avatar/",
                                   "/image/avatar/1x", "/ca-key.pem", "/"})
        EXPECT_EQ(HttpsGet(base + path, server.CaFile()).status, 404) << path;
}

TEST(ServerProcessTest, CertificateNamesAreCheckedAndTheCaSurvivesRestarts) {
    // mkdtemp writes the chosen name over the X's in place, so the string has to be modifiable.
    // Both servers below are given this directory, which is what lets the second one find the
    // first one's files.
    std::string dir = (std::filesystem::temp_directory_path() / "vorlo-server-ca-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(dir.data()));
    std::string caBefore;
    std::string token;
    std::int64_t userId = 0;
    {
        // The certificate of this run covers "example.test" and not "localhost".
        ServerLauncher server({"--cert-names", "example.test"}, dir);
        ASSERT_TRUE(server.Start());
        caBefore = ReadFile(server.CaFile());
        TestClient wrongName(server.GamePort(), server.CaFile(), "localhost");
        EXPECT_FALSE(wrongName.Connected());
        // The reason is checked as well, so a server that could not be reached at all would not
        // pass for a refused name.
        EXPECT_NE(wrongName.Failure().find("TLS handshake"), std::string::npos) << wrongName.Failure();
        TestClient rightName(server.GamePort(), server.CaFile(), "example.test");
        ASSERT_TRUE(rightName.Connected()) << rightName.Failure();
        const Json created = rightName.Request("account/create", {{"handle", "Survivor"}})["data"];
        token = created.value("token", "");
        userId = created.value("userId", 0);
        // The first server has to be down, with its exit status checked, before the second one
        // opens the same directory.
        EXPECT_EQ(server.Stop(), 0);
    }
    {
        ServerLauncher server({}, dir);
        ASSERT_TRUE(server.Start());
        // This run accepts "localhost", which the first refused, so the server certificate has
        // changed while the CA file is byte for byte the same. A client that trusts the CA needs
        // no new file after a restart.
        EXPECT_EQ(ReadFile(server.CaFile()), caBefore);
        TestClient client(server.GamePort(), server.CaFile(), "localhost");
        ASSERT_TRUE(client.Connected()) << client.Failure();
        // The account and its token outlive the restart.
        EXPECT_EQ(client.Request("account/auth", {{"userId", userId}, {"token", token}}).value("type", ""),
                  "account/authorized");
        EXPECT_EQ(server.Stop(), 0);
    }
    std::filesystem::remove_all(dir);
}

TEST(ServerProcessTest, EndOfConsoleInputKeepsServingAndSignalsExitCleanly) {
    ServerLauncher server;
    ASSERT_TRUE(server.Start());
    // The end of console input must not be taken for "quit": the server has to accept a new client
    // afterwards.
    server.CloseConsole();
    TestClient client(server.GamePort(), server.CaFile());
    ASSERT_TRUE(client.Connected()) << client.Failure();
    client.SendText("ping");
    EXPECT_EQ(client.Next(), "pong");
    EXPECT_TRUE(server.Running());
    EXPECT_EQ(server.Stop(), 0);

    // A second server, since the first has exited: here the exit comes from the console command,
    // with no call to Stop, and the status must again be 0.
    ServerLauncher quitting;
    ASSERT_TRUE(quitting.Start());
    quitting.Console("quit");
    EXPECT_EQ(quitting.WaitExit(std::chrono::seconds(10)), 0);
}

}  // namespace
}  // namespace ServerTesting
