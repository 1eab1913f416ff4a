// A session recorded against the real server and replayed with no server at all: the same script
// reaches the same screen from the recording alone, and the recording holds no secret in the clear.
#include "e2e/ClientRun.h"
#include "e2e/GuestRun.h"
#include "persist/Player.h"
#include "platform/core/Settings.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <sstream>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every member of a secret's name in the recording, at any depth.
void CollectSecrets(const nlohmann::json& value, std::vector<std::string>& found) {
    // A secret is kept as its dumped JSON and not searched further, so a string comes back with
    // its quotes and a null as the word null. Members with other names are descended into, and
    // plain values end the descent.
    if (value.is_object()) {
        for (const auto& [name, member] : value.items()) {
            if (name == "token" || name == "password" || name == "email")
                found.push_back(member.dump());
            else
                CollectSecrets(member, found);
        }
    } else if (value.is_array()) {
        // Elements have no names of their own, so a secret in an array is found only through an
        // object inside it.
        for (const auto& element : value) CollectSecrets(element, found);
    }
}

class RecordReplay : public Testing::ClientRun {};

// A port on 127.0.0.1 that takes connections and never answers: what connected is counted.
class SilentPort {
  public:
    // Port 0 lets the system pick a free port, and getsockname then reads back the number it gave.
    // A constructor cannot use ASSERT, so failure is left in listening for the test to check.
    explicit SilentPort(int port = 0) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Lets bind take a port that a stopped server has just used, while old connections on it
        // may still be in TIME_WAIT.
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        listening =
            ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 64) == 0;
        socklen_t size = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        this->port = ntohs(address.sin_port);
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
    }
    ~SilentPort() {
        for (const int client : clients) ::close(client);
        ::close(fd);
    }
    // A copy would close the same descriptors a second time.
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    // Connections so far, the ones waiting to be taken included.
    std::size_t Connections() {
        // The socket is non-blocking, so accept returns -1 once the queue is empty and the loop
        // ends; a blocking one would hang here. Accepted clients stay open and in the list, so a
        // later call returns the running total, not just the new ones.
        for (int client; (client = ::accept(fd, nullptr, nullptr)) >= 0;) clients.push_back(client);
        return clients.size();
    }

    bool listening = false;
    int port = 0;

  private:
    int fd = -1;
    std::vector<int> clients;
};

// A match whose questions all have pictures, with an ad break after the first round.
class PictureAdReplay : public Testing::GuestRun {
  protected:
    void SetUp() override {
        server.SetExtraArgs("--round-intro 10000 --ad-after-round 1 --ad-wait 60000 --content-dir " +
                            std::string(VORLO_SOURCE_DIR) + "/tests/e2e/data-pictures");
        GuestRun::SetUp();
    }
};

TEST_F(RecordReplay, ARecordedSessionReplaysToTheSameScreenWithoutAServer) {
    ASSERT_TRUE(Connect());
    const auto kestrel = CreateGuest("Kestrel");  // there before the recorded player asks for a friend
    ASSERT_TRUE(kestrel.contains("token")) << kestrel.dump();
    API::Instance().Disconnect(false);

    const std::string recording = server.DataDir() + "/session.jsonl";
    const std::string recorded =
        RunClient("RecordAndReplay.script", server.DataDir() + "/recorded", {"--record", recording});
    EXPECT_NE(recorded.find("Recording the session to"), std::string::npos) << recorded;

    struct stat info {};
    ASSERT_EQ(::stat(recording.c_str(), &info), 0);
    // The mask drops the file-type bits: a regular file's 0100600 becomes 0600, readable and
    // writable by its owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::istringstream lines(Testing::ReadWholeFile(recording));
    std::vector<std::string> secrets;
    std::vector<std::string> types;
    for (std::string line; std::getline(lines, line);) {
        // With exceptions off, a broken line gives a discarded value, so the test fails showing
        // that line instead of throwing.
        const auto entry = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(entry.is_discarded()) << line;
        ASSERT_TRUE(entry["t"].is_number_integer()) << line;
        // Lines without a msg, such as events, carry no frame and are passed over.
        if (entry.contains("msg")) {
            CollectSecrets(entry["msg"], secrets);
            // Direction and type make one string, as in "out account/create"; a message with no
            // type is listed as "(error)".
            types.push_back(entry["dir"].get<std::string>() + " " + entry["msg"].value("type", "(error)"));
        }
    }
    // Without this, an empty list would let the loop below pass having checked nothing.
    EXPECT_FALSE(secrets.empty()) << "the guest's token came and went";
    for (const auto& secret : secrets) EXPECT_EQ(secret, "\"********\"");
    // Only the presence of each frame is checked, not the order.
    for (const char* frame : {"out account/create", "in account/created", "out friend/add/handle",
                              "in friend/added", "in friend/list"})
        EXPECT_NE(std::find(types.begin(), types.end(), frame), types.end()) << frame;

    server.Stop();
    // A data folder of its own, so nothing the recorded run saved can help the replay along.
    const std::string replayed =
        RunClient("RecordAndReplay.script", server.DataDir() + "/replayed", {"--replay", recording});
    EXPECT_NE(replayed.find("Replaying"), std::string::npos) << replayed;
    EXPECT_EQ(replayed.find("connect error"), std::string::npos) << "never the network\n" << replayed;
    EXPECT_EQ(replayed.find("the line is skipped"), std::string::npos) << "no bad line in a recording\n"
                                                                       << replayed;
}

TEST_F(RecordReplay, ASessionThatBeganSignedInReplaysSignedInFromAFreshFolder) {
    ASSERT_TRUE(Connect());
    const auto guest = CreateGuest("Kestrel");
    ASSERT_TRUE(guest.contains("userId") && guest.contains("token")) << guest.dump();
    API::Instance().Disconnect(false);

    // The account as the client keeps it: the save file, and the token in this session's secret store.
    const std::string dataDir = server.DataDir() + "/signed-in";
    std::filesystem::create_directories(dataDir);
    // Must come before Save: the secret store keeps one set per folder, and the token has to land
    // in the set of the folder the client is given.
    Platform::Settings::Instance().Set("dataDir", dataDir);
    Player saved(dataDir + "/savedata.qvd");
    saved.database.online.name = guest.value("name", "");
    saved.database.online.userId = guest["userId"].get<std::uint32_t>();
    saved.database.online.token = guest["token"].get<std::string>();
    ASSERT_TRUE(saved.Save());

    const std::string recording = server.DataDir() + "/signed-in.jsonl";
    RunClient("SignedIn.script", dataDir, {"--record", recording});
    // The raw text is searched for the real token, which also covers lines without a msg and
    // members under other names, which CollectSecrets would not report.
    EXPECT_EQ(Testing::ReadWholeFile(recording).find(guest["token"].get<std::string>()), std::string::npos);

    server.Stop();
    // The fresh folder holds no save file, so the signed-in state has to come from the recording.
    const std::string replayed =
        RunClient("SignedIn.script", server.DataDir() + "/fresh", {"--replay", recording});
    EXPECT_NE(replayed.find("Checking Authorization - Logged in: True"), std::string::npos) << replayed;
}

TEST_F(RecordReplay, ARecordingThatCannotBeWrittenLeavesTheGamePlaying) {
    // The parent folders do not exist, so the recording cannot be opened.
    const auto outcome =
        RunClientWith({"--record", server.DataDir() + "/no/such/folder/session.jsonl", "--exit-after", "2"},
                      "unwritable", server.DataDir() + "/unwritable");
    EXPECT_EQ(outcome.code, 0) << outcome.output << outcome.log;
    EXPECT_NE(outcome.output.find("Cannot record the session to"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.log.find("Success on Attempt 0"), std::string::npos) << "it still plays online\n"
                                                                           << outcome.log;

    // Recording over the recording being replayed would lose the bug report.
    const std::string report = server.DataDir() + "/report.jsonl";
    const std::string kept = R"({"t":0,"dir":"event","event":"opened"})"
                             "\n";
    // The temporary stream closes at the end of this statement, so the line is in the file before
    // the client starts.
    std::ofstream(report) << kept;
    const auto replayed = RunClientWith({"--replay", report, "--record", report, "--exit-after", "2"}, "over",
                                        server.DataDir() + "/over");
    EXPECT_EQ(replayed.code, 0) << replayed.output << replayed.log;
    EXPECT_NE(replayed.output.find("it is the recording being replayed"), std::string::npos)
        << replayed.output;
    // Compared byte for byte: merely opening the file with truncation would already have emptied
    // it.
    EXPECT_EQ(Testing::ReadWholeFile(report), kept);
}

// The replay of a match with a picture question and an ad break asks neither the picture service
// nor the ad service: both are ports that would take a connection, and none comes.
TEST_F(PictureAdReplay, AReplayedMatchFetchesNoPictureAndAsksForNoAd) {
    const std::string dataDir = StoredGuest("Plover");
    const std::string recording = server.DataDir() + "/match.jsonl";
    const std::string recorded = RunClient("PictureAdReplay.script", dataDir, {"--record", recording});
    // Shows that the recorded match reaches a picture; otherwise zero connections in the replay
    // would prove nothing.
    EXPECT_NE(recorded.find("/image/question/"), std::string::npos) << "the question's picture was asked for";

    // The listener takes over the port the pictures came from, which it can bind only after the
    // server has let go of it.
    const int imagePort = server.ImagePort();
    server.Stop();
    SilentPort pictures(imagePort);
    SilentPort ads;
    // A port that is not listening refuses connections and counts zero, so the checks at the end
    // would pass for the wrong reason.
    ASSERT_TRUE(pictures.listening && ads.listening);
    const std::string replayed = RunClient("PictureAdReplay.script", server.DataDir() + "/replayed",
                                           {"--replay", recording, "--image-host", "127.0.0.1",
                                            "--ad-service", "https://127.0.0.1:" + std::to_string(ads.port)});
    EXPECT_NE(replayed.find("Replaying"), std::string::npos) << replayed;
    EXPECT_NE(replayed.find("/image/question/"), std::string::npos) << "the picture was wanted\n" << replayed;
    // Counting after the run is enough: the system completes connections into the listen queue by
    // itself, and they wait there until accept takes them.
    EXPECT_EQ(pictures.Connections(), 0u) << replayed;
    EXPECT_EQ(ads.Connections(), 0u) << replayed;
}

}  // namespace
