// The client's first start: a real vorlo-server with a fresh data folder, the real client headless
// with an empty data folder of its own (no stored account), driven by a UI script to the start screen.
#include "support/ServerProcess.h"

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

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs the program with its output into outputPath; its exit code, or -1 when it had to be killed
// after the timeout.
int RunProgram(std::vector<std::string> args, const std::string& outputPath, std::chrono::seconds timeout) {
    const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        close(out);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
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

TEST(FirstStart, WithoutAStoredAccountTheClientReachesTheStartScreen) {
    Testing::ServerProcess server;
    ASSERT_TRUE(server.Start()) << ReadFile(server.LogPath());

    const auto home = server.DataDir() + "/client";
    std::filesystem::create_directories(home);
    const std::string log = home + "/client.log";
    const std::string output = home + "/output.txt";
    const int code =
        RunProgram({VORLO_CLIENT_BINARY, "--headless", "--script",
                    std::string(VORLO_SOURCE_DIR) + "/tests/e2e/FirstStart.script", "--server", server.Uri(),
                    "--ca-file", server.CaFile(), "--data-dir", home + "/data", "--image-port",
                    std::to_string(server.ImagePort()), "--splash-wait", "1", "--log-file", log},
                   output, std::chrono::seconds(60));
    const std::string clientLog = ReadFile(log);
    EXPECT_EQ(code, 0) << ReadFile(output) << "\n--- client log ---\n" << clientLog;
    EXPECT_NE(clientLog.find("Script passed"), std::string::npos) << clientLog;
    EXPECT_NE(clientLog.find("Success on Attempt 0"), std::string::npos) << "it connected at once";
    EXPECT_EQ(clientLog.find("Checking Authorization"), std::string::npos) << "no account, no sign-in tried";
}

}  // namespace
