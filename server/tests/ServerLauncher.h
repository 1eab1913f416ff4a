// ServerLauncher: runs the real vorlo-server binary for the protocol tests — ephemeral ports, a
// temporary data folder, the console on a pipe — and reads its ports from what it prints.
#pragma once

#include <sys/types.h>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace ServerTesting {

class ServerLauncher {
  public:
    // dataDir empty: a fresh temporary folder, removed with the launcher.
    explicit ServerLauncher(std::vector<std::string> extraArgs = {}, std::string dataDir = "");
    ~ServerLauncher();
    ServerLauncher(const ServerLauncher&) = delete;
    ServerLauncher& operator=(const ServerLauncher&) = delete;

    // Starts the server and waits until it has printed its three start lines.
    bool Start();
    void Console(const std::string& line);
    void CloseConsole();
    // SIGTERM, then the exit status (-1 when it did not exit normally in time).
    int Stop();
    // The exit status once the process ends within timeout.
    std::optional<int> WaitExit(std::chrono::milliseconds timeout);
    bool Running();

    int GamePort() const { return gamePort; }
    int ImagePort() const { return imagePort; }
    const std::string& DataDir() const { return dataDir; }
    std::string CaFile() const { return dataDir + "/ca.pem"; }
    const std::vector<std::string>& Output() const { return output; }

  private:
    std::vector<std::string> extraArgs;
    std::string dataDir;
    bool ownsDir = false;
    pid_t pid = -1;
    int consoleFd = -1;
    int outputFd = -1;
    int gamePort = 0;
    int imagePort = 0;
    std::vector<std::string> output;
};

}  // namespace ServerTesting
