// ServerProcess: starts the development server (vorlo-server) on ephemeral loopback ports with a
// data folder of its own, for integration and end-to-end tests, and stops it again.
#pragma once

#include <sys/types.h>
#include <string>
#include <utility>

namespace Testing {

class ServerProcess {
  public:
    // dataDir empty: a fresh temporary folder, removed with the object.
    explicit ServerProcess(std::string dataDir = "", std::string extraArgs = "");
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // More command-line flags for the next Start ("--round-intro 9000").
    void SetExtraArgs(std::string args) { extraArgs = std::move(args); }
    // Starts the server and waits (up to 30 s) until it prints its ports. gamePort 0: any port.
    bool Start(int gamePort = 0, int imagePort = 0);
    // SIGTERM, then waits for the exit.
    void Stop();
    bool Running() const { return pid > 0; }
    // The server's process id, -1 when it is not running.
    pid_t Pid() const { return pid; }

    // Sends one console line ("message Hello", "bye", "ban 3").
    void Console(const std::string& line);

    int GamePort() const { return gamePort; }
    int ImagePort() const { return imagePort; }
    std::string Uri() const;  // wss://localhost:<port>
    std::string CaFile() const { return dataDir + "/ca.pem"; }
    const std::string& DataDir() const { return dataDir; }
    std::string LogPath() const { return dataDir + "/server.log"; }

    static std::string Binary();

  private:
    std::string dataDir;
    std::string extraArgs;
    bool ownsDir = false;
    pid_t pid = -1;
    int stdinFd = -1;
    int gamePort = 0;
    int imagePort = 0;
};

}  // namespace Testing
