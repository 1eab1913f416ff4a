// NetworkServer: the sockets of the development server — the wss:// game listener and the HTTPS
// picture listener, both on 127.0.0.1 only — served by a small pool of I/O threads. Every event
// reaches the game logic on a thread of its own. Beast and Asio stay inside NetworkServer.cpp.
#pragma once

#include "GameEvents.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Server {

class NetworkServer {
  public:
    struct Options {
        std::string certificateFile;
        std::string keyFile;
        std::uint16_t gamePort = 9443;   // 0: any free port
        std::uint16_t imagePort = 8080;  // 0: any free port
        int threads = 2;
        std::size_t maxFrameBytes = 64 * 1024;  // a larger frame closes its connection
        // Times the stages of the game connections' traffic; SIGUSR1 logs them and starts over.
        bool stageTimes = false;
    };

    NetworkServer(Options options, GameEvents& game);
    ~NetworkServer();
    NetworkServer(const NetworkServer&) = delete;
    NetworkServer& operator=(const NetworkServer&) = delete;

    // Loads the certificate and binds both listeners. Throws std::runtime_error.
    void Listen();
    std::uint16_t GamePort() const;
    std::uint16_t ImagePort() const;

    // Serves until Stop(), SIGINT or SIGTERM; returns once every I/O thread has finished.
    void Run();
    // Safe from any thread.
    void Stop();
    // Runs task on the game thread. Safe from any thread.
    void Post(std::function<void()> task);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace Server
