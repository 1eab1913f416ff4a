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

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The program's exit code, or -1 when it had to be killed after the timeout.
int RunProgram(std::vector<std::string> args, const std::string& outputPath, std::chrono::seconds timeout) {
    const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0) return -1;
    const pid_t pid = Testing::Spawn(std::move(args), out);
    close(out);
    if (pid < 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        pollfd none{-1, 0, 0};
        poll(&none, 0, 50);  // a real process: give it real time
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(QueueFromMenu, AGuestQueuesForBattleFromTheMainMenuAndIsPutIntoAMatch) {
    Testing::ServerProcess server{"", "--fast"};
    ASSERT_TRUE(server.Start());
    const auto home = server.DataDir() + "/client";
    std::filesystem::create_directories(home + "/data");
    const std::string log = home + "/client.log", output = home + "/client.out";
    const int code =
        RunProgram({VORLO_CLIENT_BINARY, "--headless", "--script",
                    std::string(VORLO_SOURCE_DIR) + "/tests/setup/QueueFromMenu.script", "--server",
                    server.Uri(), "--ca-file", server.CaFile(), "--data-dir", home + "/data", "--image-port",
                    std::to_string(server.ImagePort()), "--splash-wait", "1", "--log-file", log},
                   output, std::chrono::seconds(60));
    const std::string clientLog = ReadWholeFile(log);
    EXPECT_EQ(code, 0) << ReadWholeFile(output) << "\n--- client log ---\n" << clientLog;
    EXPECT_NE(clientLog.find("Script passed"), std::string::npos) << clientLog;
}

}  // namespace
