// The real client as a process, headless, with a data folder of its own: SIGTERM and SIGINT end it
// cleanly with its save written, and a server that starts only after the client still gets it
// signed in (here: to the start screen) without "Connection Lost".
#include "persist/SaveFile.h"
#include "storage/TempFolder.h"
#include "support/ServerProcess.h"
#include "support/Spawn.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Testing::TempFolder;

// A loopback port that was free a moment ago.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

void Pause() {
    pollfd none{-1, 0, 0};
    ::poll(&none, 0, 20);  // a real process: give it real time
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class ClientProcess : public ::testing::Test {
  protected:
    void TearDown() override {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    void Start(std::vector<std::string> flags) {
        std::vector<std::string> args{VORLO_CLIENT_BINARY, "--headless", "--data-dir",
                                      DataDir(),           "--log-file", LogPath()};
        args.insert(args.end(), flags.begin(), flags.end());
        const int out = ::open(home.File("output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(out, 0);
        pid = Testing::Spawn(std::move(args), out);
        ::close(out);
        ASSERT_GT(pid, 0);
    }

    bool WaitForLog(const std::string& text, std::chrono::seconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (Log().find(text) != std::string::npos) return true;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return Log().find(text) != std::string::npos;
            }
            Pause();
        }
        return false;
    }

    // The exit code, or nothing when the client did not end in time (it is then killed) or was
    // ended by a signal.
    std::optional<int> WaitForExit(std::chrono::seconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (pid > 0 && ::waitpid(pid, &status, WNOHANG) != pid) {
            if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
            Pause();
        }
        pid = -1;
        if (!WIFEXITED(status)) return std::nullopt;
        return WEXITSTATUS(status);
    }

    std::string DataDir() const { return home.File("data"); }
    std::string LogPath() const { return home.File("client.log"); }
    std::string Log() const { return TempFolder::ReadText(LogPath()); }
    std::string Output() const { return TempFolder::ReadText(home.File("output.txt")); }

    TempFolder home;
    pid_t pid = -1;
    int status = 0;
};

struct StopSignal {
    const char* name;
    int number;
};

void PrintTo(const StopSignal& signal, std::ostream* out) {
    *out << signal.name;
}

class StoppedBySignal : public ClientProcess, public ::testing::WithParamInterface<StopSignal> {};

TEST_P(StoppedBySignal, EndsTheHeadlessClientCleanlyWithTheSaveWritten) {
    // No server listens: the client is busy reconnecting when the signal comes.
    Start({"--server", "wss://127.0.0.1:" + std::to_string(FreePort()), "--splash-wait", "0"});
    ASSERT_TRUE(WaitForLog("Connecting to Game Server...", 60s)) << Output() << Log();
    const std::string save = DataDir() + "/savedata.qvd";
    ASSERT_TRUE(std::filesystem::remove(save)) << "the first start writes the save";

    ASSERT_EQ(::kill(pid, GetParam().number), 0);
    const auto code = WaitForExit(15s);
    EXPECT_EQ(code, std::optional<int>(0)) << Output() << Log();
    const std::string log = Log();
    EXPECT_NE(log.find(std::string("Stopping on ") + GetParam().name), std::string::npos) << log;
    EXPECT_EQ(Quarvel::SaveData::SaveFile::Read(save).state, Quarvel::SaveData::SaveFile::State::Read)
        << "the save is written on the way out";
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedBySignal,
                         ::testing::Values(StopSignal{"SIGTERM", SIGTERM}, StopSignal{"SIGINT", SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

// Costs about two seconds of waiting for the late server on top of the client's own start.
TEST_F(ClientProcess, AServerThatStartsAfterTheClientStillEndsOnTheStartScreen) {
    TempFolder serverHome;
    const int gamePort = FreePort();
    const int imagePort = FreePort();
    const std::string caFile = serverHome.Path() + "/ca.pem";
    Start({"--script", std::string(VORLO_SOURCE_DIR) + "/tests/e2e/FirstStart.script", "--server",
           "wss://localhost:" + std::to_string(gamePort), "--ca-file", caFile, "--image-port",
           std::to_string(imagePort), "--splash-wait", "0"});
    ASSERT_TRUE(WaitForLog("Fail on Attempt 2", 60s)) << Output() << Log();

    Testing::ServerProcess server(serverHome.Path());
    ASSERT_TRUE(server.Start(gamePort, imagePort));
    const auto code = WaitForExit(60s);
    const std::string log = Log();
    EXPECT_EQ(code, std::optional<int>(0)) << Output() << log;
    EXPECT_NE(log.find("Script passed"), std::string::npos) << log;
    EXPECT_NE(log.find("Success on Attempt"), std::string::npos) << log;
    EXPECT_LT(Occurrences(log, "Fail on Attempt"), 10u) << log;
    EXPECT_EQ(log.find("Connection Lost"), std::string::npos) << log;
}

}  // namespace
