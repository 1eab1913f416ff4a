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
            RunToExit({VORLO_CLIENT_BINARY, "--headless", "--script",     script,
                       "--server",          server.Uri(), "--ca-file",    server.CaFile(),
                       "--data-dir",        DataDir(),    "--image-port", std::to_string(server.ImagePort()),
                       "--splash-wait",     "1",          "--device",     "android",
                       "--screen",          "1080x2340",  "--screenshot", Shots(),
                       "--log-file",        log},
                      output, std::chrono::seconds(60));
        const std::string clientLog = ReadWholeFile(log);
        EXPECT_EQ(code, 0) << ReadWholeFile(output) << "\n--- client log ---\n" << clientLog;
        EXPECT_NE(clientLog.find("Script passed"), std::string::npos) << clientLog;
        return clientLog;
    }
};

}  // namespace Testing
