// ClientRun: the real client, headless, driven by a UI script from tests/e2e against the test's
// vorlo-server, with a data folder of the test's choosing; waits for it to end and reads its log.
#pragma once

#include "integration/ServerLinkFixture.h"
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

class ClientRun : public ServerLinkFixture {
  protected:
    // Runs the client with the script until it exits; its log. The run must pass its script.
    // `extraArgs` go after the usual ones (a simulated screen, for instance).
    std::string RunClient(const std::string& script, const std::string& dataDir,
                          const std::vector<std::string>& extraArgs = {}) {
        const auto home = server.DataDir() + "/client";
        std::filesystem::create_directories(home);
        const std::string log = home + "/" + script + ".log";
        const std::string output = home + "/" + script + ".out";
        std::vector<std::string> args{
            VORLO_CLIENT_BINARY, "--headless",
            "--script",          std::string(VORLO_SOURCE_DIR) + "/tests/e2e/" + script,
            "--server",          server.Uri(),
            "--ca-file",         server.CaFile(),
            "--data-dir",        dataDir,
            "--image-port",      std::to_string(server.ImagePort()),
            "--splash-wait",     "1",
            "--log-file",        log};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        const int code = RunToExit(std::move(args), output, std::chrono::seconds(60));
        const std::string clientLog = ReadWholeFile(log);
        EXPECT_EQ(code, 0) << script << "\n"
                           << ReadWholeFile(output) << "\n--- client log ---\n"
                           << clientLog;
        EXPECT_NE(clientLog.find("Script passed"), std::string::npos) << script << "\n" << clientLog;
        return clientLog;
    }

    // Runs the client with these flags besides the server's until it exits: its exit code, what it
    // printed and its log.
    struct Outcome {
        int code;
        std::string output;
        std::string log;
    };
    Outcome RunClientWith(const std::vector<std::string>& flags, const std::string& name,
                          const std::string& dataDir,
                          std::chrono::seconds timeout = std::chrono::seconds(90)) {
        const auto home = server.DataDir() + "/client";
        std::filesystem::create_directories(home);
        const std::string log = home + "/" + name + ".log";
        const std::string output = home + "/" + name + ".out";
        std::vector<std::string> args{VORLO_CLIENT_BINARY, "--headless",
                                      "--server",          server.Uri(),
                                      "--ca-file",         server.CaFile(),
                                      "--data-dir",        dataDir,
                                      "--image-port",      std::to_string(server.ImagePort()),
                                      "--splash-wait",     "1",
                                      "--log-file",        log};
        args.insert(args.end(), flags.begin(), flags.end());
        const int code = RunToExit(std::move(args), output, timeout);
        return {code, ReadWholeFile(output), ReadWholeFile(log)};
    }
};

}  // namespace Testing
