// The real client, headless, against a development server with short timings: a new guest goes from
// the main menu through a mode window and the queue into a match, driven by a UI script.
#include "support/ServerProcess.h"
#include "support/Spawn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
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

TEST(QueueFromMenu, AGuestQueuesForBattleFromTheMainMenuAndIsPutIntoAMatch) {
    Testing::ServerProcess server{"", "--fast"};
    ASSERT_TRUE(server.Start());
    const auto home = server.DataDir() + "/client";
    std::filesystem::create_directories(home + "/data");
    const std::string log = home + "/client.log", output = home + "/client.out";
    const int code = Testing::RunToExit(
        {VORLO_CLIENT_BINARY, "--headless", "--script",
         std::string(VORLO_SOURCE_DIR) + "/tests/setup/QueueFromMenu.script", "--server", server.Uri(),
         "--ca-file", server.CaFile(), "--data-dir", home + "/data", "--image-port",
         std::to_string(server.ImagePort()), "--splash-wait", "1", "--log-file", log},
        output, std::chrono::seconds(60));
    const std::string clientLog = Testing::ReadWholeFile(log);
    EXPECT_EQ(code, 0) << Testing::ReadWholeFile(output) << "\n--- client log ---\n" << clientLog;
    EXPECT_NE(clientLog.find("Script passed"), std::string::npos) << clientLog;
}

}  // namespace
