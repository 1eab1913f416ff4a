// PhoneRun: the real client, headless as a simulated phone, against the fixture's real server, with a
// data folder and a UI script of the test's own; and the account a test made on the server, stored as
// the client stores it.
#pragma once

#include "integration/ServerLinkFixture.h"
#include "persist/Player.h"
#include "platform/core/Settings.h"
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

namespace Testing {

class PhoneRun : public ServerLinkFixture {
  protected:
    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::string Home() const { return server.DataDir() + "/client"; }
    std::string DataDir() const { return Home() + "/data"; }
    std::string Shots() const { return Home() + "/shots"; }

    // A guest made on the server and stored as the client's signed-in account; its creation reply.
    nlohmann::json StoreGuest(const std::string& handle) {
        EXPECT_TRUE(Connect());
        auto guest = CreateGuest(handle);
        EXPECT_TRUE(guest.contains("userId") && guest.contains("token")) << guest.dump();
        std::filesystem::create_directories(DataDir());
        Platform::Settings::Instance().Set("dataDir",
                                           DataDir());  // the secret store keeps one set per folder
        Player saved(DataDir() + "/savedata.qvd");
        saved.database.online.name = guest.value("name", "");
        saved.database.online.userId = guest["userId"].get<std::uint32_t>();
        saved.database.online.token = guest["token"].get<std::string>();
        EXPECT_TRUE(saved.Save());
        return guest;
    }

    // Writes the script's lines to a file of the test's own and runs the client on it as a 1080 × 2340
    // phone; the client's log. The run must pass.
    std::string RunScript(const std::string& name, const std::vector<std::string>& lines) {
        std::filesystem::create_directories(Home());
        const std::string script = Home() + "/" + name + ".script";
        {
            std::ofstream out(script);
            for (const auto& line : lines) out << line << "\n";
        }
        const std::string log = Home() + "/" + name + ".log";
        const std::string output = Home() + "/" + name + ".out";
        const int code =
            Run({VORLO_CLIENT_BINARY, "--headless", "--script",     script,
                 "--server",          server.Uri(), "--ca-file",    server.CaFile(),
                 "--data-dir",        DataDir(),    "--image-port", std::to_string(server.ImagePort()),
                 "--splash-wait",     "1",          "--device",     "android",
                 "--screen",          "1080x2340",  "--screenshot", Shots(),
                 "--log-file",        log},
                output);
        const std::string clientLog = ReadFile(log);
        EXPECT_EQ(code, 0) << ReadFile(output) << "\n--- client log ---\n" << clientLog;
        EXPECT_NE(clientLog.find("Script passed"), std::string::npos) << clientLog;
        return clientLog;
    }

  private:
    // The program's exit code, or -1 when it had to be killed after a minute.
    static int Run(std::vector<std::string> args, const std::string& outputPath) {
        const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0) return -1;
        const pid_t pid = Spawn(std::move(args), out);
        close(out);
        if (pid < 0) return -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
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
};

}  // namespace Testing
