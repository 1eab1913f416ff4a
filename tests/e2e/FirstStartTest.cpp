// The client's start against a real vorlo-server with a fresh data folder: the real client headless
// with a data folder of its own, driven by a UI script, once with no stored account (to the start
// screen) and once with an account made on the server and stored as the client stores it (to the
// main menu).
#include "integration/ServerLinkFixture.h"
#include "persist/Player.h"
#include "support/Spawn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class ClientStart : public Testing::ServerLinkFixture {
  protected:
    // Runs the headless client with a UI script from tests/e2e against the server, with its own data
    // folder; the client's log.
    std::string RunClient(const std::string& script, const std::string& dataDir) {
        const auto home = server.DataDir() + "/client";
        std::filesystem::create_directories(home);
        const std::string log = home + "/client.log";
        const std::string output = home + "/output.txt";
        const int code = Testing::RunToExit(
            {VORLO_CLIENT_BINARY, "--headless", "--script",
             std::string(VORLO_SOURCE_DIR) + "/tests/e2e/" + script, "--server", server.Uri(), "--ca-file",
             server.CaFile(), "--data-dir", dataDir, "--image-port", std::to_string(server.ImagePort()),
             "--splash-wait", "1", "--log-file", log},
            output, std::chrono::seconds(60));
        const std::string clientLog = Testing::ReadWholeFile(log);
        EXPECT_EQ(code, 0) << Testing::ReadWholeFile(output) << "\n--- client log ---\n" << clientLog;
        EXPECT_NE(clientLog.find("Script passed"), std::string::npos) << clientLog;
        return clientLog;
    }
};

TEST_F(ClientStart, WithoutAStoredAccountTheClientReachesTheStartScreen) {
    std::filesystem::remove("first-start.png");
    const std::string log = RunClient("FirstStart.script", server.DataDir() + "/client/data");
    EXPECT_GT(std::filesystem::file_size("first-start.png"), 10'000u)
        << "a headless run draws its screenshots";
    std::filesystem::remove("first-start.png");
    EXPECT_NE(log.find("Success on Attempt 0"), std::string::npos) << "it connected at once";
    EXPECT_EQ(log.find("Checking Authorization"), std::string::npos) << "no account, no sign-in tried";
}

TEST_F(ClientStart, WithAStoredAccountTheClientSignsInToTheMainMenu) {
    ASSERT_TRUE(Connect());
    const auto guest = CreateGuest("Kestrel");
    ASSERT_TRUE(guest.contains("userId") && guest.contains("token")) << guest.dump();
    API::Instance().Disconnect(false);

    // The account as the client keeps it: the save file in its data folder, the token in the
    // secret store of this session, which the client shares.
    const std::string dataDir = server.DataDir() + "/client/data";
    std::filesystem::create_directories(dataDir);
    Platform::Settings::Instance().Set("dataDir", dataDir);  // the secret store keeps one set per folder
    Player saved(dataDir + "/savedata.qvd");
    saved.database.online.name = guest.value("name", "");
    saved.database.online.userId = guest["userId"].get<std::uint32_t>();
    saved.database.online.token = guest["token"].get<std::string>();
    ASSERT_TRUE(saved.Save());

    const std::string log = RunClient("SignedIn.script", dataDir);
    EXPECT_NE(log.find("Checking Authorization - Logged in: True"), std::string::npos);
    EXPECT_EQ(log.find(guest["token"].get<std::string>()), std::string::npos) << "the token is never logged";
}

}  // namespace
