// TestClient: a small scripted WebSocket client for the protocol tests. It speaks real TLS to the
// server, trusts only the given CA file and checks the certificate's host name, like the game does.
#pragma once

#include "Json.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ServerTesting {

using Server::Json;
using namespace std::chrono_literals;

// I/O threads that many clients share: a load test opens a thousand connections, and a thread
// each would measure the scheduling of its own threads more than the server. Each thread runs a
// context of its own and the clients are dealt out to them in turn, so the threads share no queue
// and no lock. Outlives its clients.
class ClientPool {
  public:
    explicit ClientPool(int threads);
    ~ClientPool();
    ClientPool(const ClientPool&) = delete;
    ClientPool& operator=(const ClientPool&) = delete;

    // How late, in ms, each thread ran a handler posted to it every millisecond since the last
    // call: the pool's own queueing, which a round trip timed on these threads includes.
    std::vector<double> TakeLags();

  private:
    friend class TestClient;
    struct Impl;
    std::unique_ptr<Impl> impl;
};

class TestClient {
  public:
    // Connects to 127.0.0.1:port, checking the certificate for host; on a thread of its own, or on
    // the pool's threads when one is given.
    TestClient(int port, const std::string& caFile, const std::string& host = "localhost",
               ClientPool* pool = nullptr);
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool Connected() const;
    // Why the connection failed, empty when it did not.
    std::string Failure() const;

    void SendText(const std::string& frame);
    // The next frame not taken by Request, or nothing after timeout.
    std::optional<std::string> Next(std::chrono::milliseconds timeout = 5s);
    // Sends {"id":n,"type":type[,"data":data]} with the next id and returns the reply carrying that
    // id (a null Json when none comes in time). Frames in between stay for Next.
    Json Request(const std::string& type, const Json& data = nullptr,
                 std::chrono::milliseconds timeout = 10s);
    // Waits for the reply with this id.
    Json ReplyTo(std::int64_t id, std::chrono::milliseconds timeout = 10s);
    // Milliseconds from the start of writing the last frame sent to the end of reading the reply
    // ReplyTo found last, both on the connection's I/O thread: the round trip without the wake-ups
    // of the thread that waits for it.
    double LastRoundTripMs() const;
    // Callbacks on the connection's I/O thread, for a load bench whose players run there as state
    // machines instead of on a thread each. From HandleFrames on, every frame read (and any still in
    // the inbox) goes to handler, with the time its read finished, and no longer to Next or ReplyTo.
    using FrameHandler = std::function<void(std::string frame, std::chrono::steady_clock::time_point readAt)>;
    void HandleFrames(FrameHandler handler);
    // Runs task on the connection's I/O thread.
    void Post(std::function<void()> task);
    // Runs task on the connection's I/O thread after delay, unless the client is destroyed first.
    void After(std::chrono::milliseconds delay, std::function<void()> task);
    // On the connection's I/O thread: queues frame to be written after those before it, without
    // waiting.
    void Write(std::string frame);
    // When the write of the last frame started.
    std::chrono::steady_clock::time_point LastWriteStarted() const;
    // True once the server has closed the connection.
    bool WaitClosed(std::chrono::milliseconds timeout = 5s);
    // The close code the server sent (0 when none).
    int CloseCode() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    std::int64_t nextId = 1;
};

}  // namespace ServerTesting
