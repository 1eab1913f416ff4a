// Recording a session: what a frame becomes on its line (secrets masked at any depth, frames that are
// not JSON kept only as their length), the file (private, written as it goes, times from its start),
// and the recording socket between the connection and a real socket.
#include "ServerLinkFixture.h"
#include "net/APIMessage.h"
#include "net/SessionRecorder.h"
#include "support/Spawn.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

using Quarvel::API::APIMessage;
using Quarvel::API::RecordingSocketFactory;
using Quarvel::API::SessionRecorder;
using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// Each case runs one frame through SessionRecorder::Describe and compares the whole resulting
// line, then searches its text for known secrets. The file tests go further: they write through a
// recorder into a folder of their own and read the file back as JSON, with a fake clock that makes
// each time exact. The last test puts the recorder between the connection and a fake socket, so
// that one session shows both what was sent and what was recorded. A recorder counts time from its
// opening, so the clock must be installed first.
struct DescribeCase {
    const char* name;
    std::string frame;
    Json line;  // what Describe makes of it
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DescribeCase. It makes a failing case show its name instead of a dump of the struct.
void PrintTo(const DescribeCase& c, std::ostream* os) {
    *os << c.name;
}

class SessionRecorderDescribe : public ::testing::TestWithParam<DescribeCase> {};

// The comparison covers member order too, since ordered_json keeps members as inserted. A case
// that brings in a new secret text must also add it to the list below, or the second check does
// not look for it.
TEST_P(SessionRecorderDescribe, MasksEverySecretAndKeepsTheRest) {
    const auto& c = GetParam();
    const Json line = SessionRecorder::Describe(c.frame);
    EXPECT_EQ(line, c.line) << line.dump();
    // Whatever the secret was, its text never reaches the line.
    for (const char* secret : {"s3cret-tok", "hunter22", "ada@example.com", "deadbeef", "push-123"})
        EXPECT_EQ(line.dump().find(secret), std::string::npos) << secret;
}

// The table follows whatever Mask holds. The file tests spell out the eight asterisks instead, so
// a changed mask fails there and not here.
const Json Masked = SessionRecorder::Mask;

// The lengths count the raw frame, quotes included: the unclosed object is 9 characters up to the
// colon plus 12 for the quoted token, 21 in all. The bare text is valid JSON but still yields only
// its length, 10 + 2 = 12. The "auth" object is entered rather than masked whole; its "Token"
// member is replaced whatever its type.
INSTANTIATE_TEST_SUITE_P(
    Frames, SessionRecorderDescribe,
    ::testing::Values(
        DescribeCase{
            "NestedToken",
            R"({"id":1,"type":"account/auth","data":{"userId":7,"token":"s3cret-tok"}})",
            {{"msg", {{"id", 1}, {"type", "account/auth"}, {"data", {{"userId", 7}, {"token", Masked}}}}}}},
        DescribeCase{
            "TokenInAReply",
            R"({"id":2,"type":"account/create","data":{"name":"Osprey","token":"s3cret-tok","userId":9}})",
            {{"msg",
              {{"id", 2},
               {"type", "account/create"},
               {"data", {{"name", "Osprey"}, {"token", Masked}, {"userId", 9}}}}}}},
        DescribeCase{"PasswordInRegister",
                     R"({"id":3,"type":"account/register","data":{"firstName":"Ada","lastName":"Lovelace",)"
                     R"("email":"ada@example.com","password":"hunter22","dob":"2001-03-02 00:00:00"}})",
                     {{"msg",
                       {{"id", 3},
                        {"type", "account/register"},
                        {"data",
                         {{"firstName", "Ada"},
                          {"lastName", "Lovelace"},
                          {"email", Masked},
                          {"password", Masked},
                          {"dob", "2001-03-02 00:00:00"}}}}}}},
        DescribeCase{
            "LoginCredentials",
            R"({"id":4,"type":"account/login","data":{"email":"ada@example.com","password":"hunter22"}})",
            {{"msg",
              {{"id", 4}, {"type", "account/login"}, {"data", {{"email", Masked}, {"password", Masked}}}}}}},
        // Secrets of any type, deep in arrays of objects, and under other names that say what they are.
        DescribeCase{
            "ArrayOfObjects",
            R"({"data":{"devices":[{"id":1,"pushToken":"push-123"},{"id":2,"auth":{"Token":{"v":1}}}],)"
            R"("signature":"deadbeef","tickets":3}})",
            {{"msg",
              {{"data",
                {{"devices", Json::array({{{"id", 1}, {"pushToken", Masked}},
                                          {{"id", 2}, {"auth", {{"Token", Masked}}}}})},
                 {"signature", Masked},
                 {"tickets", 3}}}}}}},
        // A name is a secret, a value is not: "token" as a type or a text stays.
        DescribeCase{"ValuesAreNotNames",
                     R"({"type":"token","data":{"message":"my token is here"}})",
                     {{"msg", {{"type", "token"}, {"data", {{"message", "my token is here"}}}}}}},
        DescribeCase{"Heartbeat", "ping", {{"text", "ping"}}},
        DescribeCase{"Farewell", "bye", {{"text", "bye"}}},
        DescribeCase{"NotJson", R"({"token":"s3cret-tok")", {{"note", "not JSON"}, {"length", 21}}},
        DescribeCase{"NotJsonText", "hunter22 and more", {{"note", "not JSON"}, {"length", 17}}},
        DescribeCase{"BareJsonText", R"("s3cret-tok")", {{"note", "not JSON"}, {"length", 12}}}));

// Opens the file afresh on each call, so it sees only what has reached the file by then. A
// half-written or blank line makes parse throw and fails the test, while a file that cannot be
// opened gives an empty list.
std::vector<Json> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<Json> lines;
    for (std::string text; std::getline(in, text);) lines.push_back(Json::parse(text));
    return lines;
}

class SessionRecorderFile : public Testing::ServerLinkFixture {
  protected:
    void SetUp() override {
        // The base goes first so that the fake clock is in place before a test opens a recorder.
        ServerLinkFixture::SetUp();
        // The process id keeps simultaneous runs apart, and the test name keeps the tests of one
        // run apart.
        folder = std::filesystem::temp_directory_path() /
                 ("vorlo-record-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        path = (folder / "session.jsonl").string();
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        ServerLinkFixture::TearDown();
    }

    std::filesystem::path folder;
    std::string path;
};

TEST_F(SessionRecorderFile, WritesPrivateLinesAsTheSessionGoes) {
    // An older file readable by others is emptied and made private.
    std::ofstream(path) << "old\n";
    // Set outright, because the mode a new file gets depends on the umask. The temporary stream
    // above is already closed, so the old text is on disk before Open.
    std::filesystem::permissions(path, std::filesystem::perms(0644));
    std::string error;
    auto recorder = SessionRecorder::Open(path, error);
    ASSERT_TRUE(recorder) << error;
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(ReadLines(path).empty());

    // The clock moves only here and before the second frame, so the expected times are 250 and 250
    // + 1500 = 1750. The event shares 1750 with the frame before it.
    time->Advance(250ms);
    recorder->Frame("out", R"({"id":1,"type":"account/auth","data":{"token":"s3cret-tok"}})");
    // On disk before anything else happens: a crash now keeps it.
    auto lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], Json::parse(R"({"t":250,"dir":"out","msg":{"id":1,"type":"account/auth",)"
                                    R"("data":{"token":"********"}}})"));

    time->Advance(1500ms);
    recorder->Frame("in", "pong");
    // The extra fields land beside "event" on the line, not in an object of their own.
    recorder->Event("failed", {{"error", "read"}, {"reason", "reset"}});
    lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], Json::parse(R"({"t":1750,"dir":"in","text":"pong"})"));
    EXPECT_EQ(lines[2],
              Json::parse(R"({"t":1750,"dir":"event","event":"failed","error":"read","reason":"reset"})"));
    EXPECT_EQ(Testing::ReadWholeFile(path).find("s3cret"), std::string::npos);
}

TEST_F(SessionRecorderFile, APathThatCannotBeOpenedSaysWhy) {
    std::string error;
    EXPECT_FALSE(SessionRecorder::Open((folder / "missing" / "session.jsonl").string(), error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    // Cleared so that the last check proves the second call wrote its own reason.
    error.clear();
    EXPECT_FALSE(SessionRecorder::Open(folder.string(), error)) << "a folder is no file";
    EXPECT_FALSE(error.empty());
}

// /dev/full opens normally but refuses each write with "no space left". Open therefore succeeds,
// the failure shows up while recording, and the second frame must not log it again.
TEST_F(SessionRecorderFile, AFullDiskStopsTheRecordingOnceAndNothingElse) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    struct stat before {};
    ASSERT_EQ(::stat("/dev/full", &before), 0);
    std::string error;
    auto recorder = SessionRecorder::Open("/dev/full", error);
    ASSERT_TRUE(recorder) << error;
    recorder->Frame("out", "ping");
    recorder->Frame("in", "pong");
    EXPECT_EQ(CountLines("The session recording stopped"), 1u);
    struct stat after {};
    ASSERT_EQ(::stat("/dev/full", &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode) << "a device keeps its mode";
}

TEST_F(SessionRecorderFile, TheRecordingSocketKeepsEveryFrameAndEventOfTheConnection) {
    std::string error;
    std::shared_ptr<SessionRecorder> recorder = SessionRecorder::Open(path, error);
    ASSERT_TRUE(recorder) << error;
    // The recording factory wraps the fake one, so factory->Last() in ConnectAndOpen still returns
    // the inner socket. It must be set before Connect, or the connecting event is missed.
    Api().SetSocketFactory(std::make_shared<RecordingSocketFactory>(recorder, factory));

    auto socket = ConnectAndOpen();
    time->RunDue();  // the first ping
    std::string reply;
    // The answer has another type than the request and shares only its id, 1. The callback writes
    // to a local, so the queue is drained before that local is read.
    APIMessage("account/auth", {{"userId", 7}, {"token", "s3cret-tok"}}).Send([&](const auto& r) {
        reply = r.type;
    });
    // Moves the clock between request and answer, so the answer's line alone can prove its time:
    // it is the fifth line, index 4, at 40.
    time->Advance(40ms);
    socket->Receive(R"({"id":1,"type":"account/authorized","data":{"registered":false}})");
    Drain();
    EXPECT_EQ(reply, "account/authorized") << "the link hears the frames as before";
    socket->Fail("read", "connection reset");
    Drain();

    // The real socket got the frame untouched; only the recording is masked.
    ASSERT_EQ(socket->Sent().size(), 2u);
    EXPECT_NE(socket->Sent()[1].find("s3cret-tok"), std::string::npos);
    std::vector<std::string> seen;
    // Flattens a line to its direction and its event, text or message, tried in that order. Frames
    // used here must be JSON or a known text such as ping: a line holding only a note has no "msg"
    // to read.
    for (const auto& line : ReadLines(path)) {
        seen.push_back(line["dir"].get<std::string>() + " " +
                       (line.contains("event")  ? line["event"].get<std::string>()
                        : line.contains("text") ? line["text"].get<std::string>()
                                                : line["msg"].dump()));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "event connecting",
                        "event opened",
                        "out ping",
                        R"(out {"id":1,"type":"account/auth","data":{"userId":7,"token":"********"}})",
                        R"(in {"id":1,"type":"account/authorized","data":{"registered":false}})",
                        "event failed",
                        "event closed",
                    }));
    EXPECT_EQ(ReadLines(path)[4]["t"], 40);
}

}  // namespace
