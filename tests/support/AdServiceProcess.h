// AdServiceProcess: starts the development ad service (vorlo-adservice) beside a test's game server,
// on an ephemeral loopback port, reading what it shares with the server from the server's data
// folder; stopped with the object or by Stop, so a test can take the service away on its own.
#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

namespace Testing {

class AdServiceProcess {
  public:
    // The app id the service serves unless told otherwise; the client names it as its adServiceId.
    static constexpr const char* AppId = "vorlo-dev-ads";

    // `extraArgs`: more flags ("--seconds", "0", "--no-fill").
    explicit AdServiceProcess(std::string serverDir, std::vector<std::string> extraArgs = {});
    ~AdServiceProcess();
    AdServiceProcess(const AdServiceProcess&) = delete;
    AdServiceProcess& operator=(const AdServiceProcess&) = delete;

    // Starts the service and waits (up to 30 s) until it prints its port.
    bool Start();
    // SIGTERM, then waits for the exit.
    void Stop();
    bool Running() const { return pid > 0; }

    int Port() const { return port; }
    // The address as the client's setting names it (the server's certificate is for localhost).
    std::string Url() const { return "https://localhost:" + std::to_string(port); }
    // `path` on the service at 127.0.0.1, for direct requests.
    std::string UrlOf(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(port) + path;
    }
    // The service's output so far.
    std::string Log() const;

    static std::string Binary();

  private:
    std::string serverDir;
    std::string logPath;
    std::vector<std::string> extraArgs;
    pid_t pid = -1;
    int port = 0;
};

}  // namespace Testing
