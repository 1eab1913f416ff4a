// API: the one connection to the game server. It owns the socket, the heartbeat and reconnection, the
// registry that matches replies to requests, the handlers of pushes by type, the authorization hooks of
// start-up, and the hand-off of every incoming message to the main thread.
//
// Threads: socket events arrive on the socket's I/O thread, heartbeat ticks on the timer's thread;
// every reply callback, push handler and hook callback runs on the main thread (posted through
// Platform::MainThreadQueue). Requests may be built and sent on any thread. Connect, Disconnect and
// Reconnect hold `connectionLock` for their whole run; the registries sit behind `registryLock`; the
// three hook callbacks behind `callbackLock`. No lock is held while a callback runs or while the
// heartbeat is stopped (stopping waits for a running tick, and a tick may be waiting for
// `connectionLock`); the retry timer's tick only posts to the main thread, so it takes no lock of ours.
//
// Reconnection backs off: after a failed attempt (a socket error or a heartbeat timeout) the next one
// waits RetryDelay(failures) on the Time source, 250 ms doubling to 8 s, with up to a quarter more at
// random so that many clients do not come back in step. The count of failures starts over once the
// server answers a "ping". Frames sent while a reconnection is under way wait for it, in order, and go
// out once the new connection's authorization has an outcome.
#pragma once

#include "net/APIMessage.h"
#include "net/APIResponse.h"
#include "platform/core/Time.h"
#include "platform/net/WebSocketClient.h"
#include "platform/net/WebSocketFactory.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Quarvel::API {

class API {
  public:
    using Handler = std::function<void(const APIResponse&)>;
    using Action = std::function<void()>;
    using ResultAction = std::function<void(bool)>;

    static constexpr std::chrono::milliseconds HeartbeatInterval{3000};
    static constexpr std::int64_t HeartbeatTimeoutMillis = 10000;
    static constexpr int MaxReconnectAttempts = 10;
    static constexpr std::chrono::milliseconds RetryBase{250};
    static constexpr std::chrono::milliseconds RetryCap{8000};
    // Frames kept for after a reconnection; the oldest go first beyond this.
    static constexpr std::size_t MaxWaitingFrames = 256;

    // The wait before the next attempt after `failures` failed ones in a row: none after none, else
    // RetryBase doubled per further failure up to RetryCap, plus up to a quarter of that at random.
    static std::chrono::milliseconds RetryDelay(int failures);

    // Created on first use; lives until the process ends.
    static API& Instance();

    // Opens a new socket to `uri` (wss://host:port/path), replacing any current one. Returns at once.
    virtual void Connect(const std::string& uri, bool skipAuth);
    // Socket hooks, on the socket's I/O thread. Only events of the current socket reach them.
    virtual void OnSocketOpened();
    virtual void OnSocketError(const std::string& message, const std::string& inner);
    virtual void OnSocketClosed();
    virtual void OnMessageReceived(const std::string& text);
    // Told by the authorization code (main thread) whether the account was authorized.
    virtual void OnAuthorized(bool authorized);

    virtual ~API() = default;

    // Starts authorization once the socket is open (main thread).
    void SetAuthorize(Action action);
    // Told the outcome of the first authorization after it is set, whatever reconnections come
    // before that outcome; later outcomes go to the callback of the last Reconnect.
    void SetAuthResult(ResultAction action);
    // Told true when the socket opens and false on a socket error (main thread).
    void SetOnConnected(ResultAction action);

    // The one handler for pushes of `messageType`. A second registration for a type is refused (false)
    // and the first handler stays.
    bool RegisterHandler(const std::string& messageType, Handler handler);

    // Closes the socket and opens a new one to the last address, at once or after the back-off wait;
    // `onConnected` runs once the new connection is authorized. After more than MaxReconnectAttempts
    // without a reset it opens nothing.
    void Reconnect(Action onConnected = nullptr);
    // Closes the socket. With `retry` the heartbeat keeps running (a reconnection follows).
    void Disconnect(bool retry);

    static APIResponse ParseResponse(std::string message) { return APIResponse::Parse(std::move(message)); }

    bool IsConnected() const { return connected; }
    int ReconnectAttempts() const { return reconnectAttempts; }
    // Failed attempts in a row since the server last answered a "ping".
    int FailedAttempts() const { return failedAttempts; }
    std::int32_t MessageCount() const { return messageCount; }

    // Where new sockets come from (tests put a fake here). Takes effect on the next Connect.
    void SetSocketFactory(std::shared_ptr<Platform::WebSocketFactory> factory);

  protected:
    API();

  private:
    friend class APIMessage;

    std::int32_t NextId() { return ++messageCount; }
    void SetCallback(std::int32_t id, Handler callback);
    // Sends one text frame, or, while not connected, reconnects and sends it after authorization.
    void SendFrame(std::string text);

    void ReleaseSocket();               // under connectionLock
    void DropRetry();                   // under connectionLock
    bool ReconnectionUnderWay() const;  // under connectionLock
    void RetryNow(std::uint64_t retry);
    void SendWaitingFrames();
    bool IsCurrent(std::uint64_t generation) const { return generation == socketGeneration; }
    void AfterOpen(std::uint64_t generation);
    void HeartbeatTick(std::uint64_t beat);
    void Dispatch(const APIResponse& response);
    static std::int64_t Now();

    std::atomic<std::int32_t> messageCount{0};
    std::atomic<bool> connected{false};
    std::atomic<std::int64_t> lastPing{0};  // steady milliseconds
    std::atomic<bool> skipAuthorization{false};
    std::atomic<int> reconnectAttempts{0};
    std::atomic<int> failedAttempts{0};
    // Bumped whenever a scheduled retry is replaced or dropped: an older one does nothing.
    std::atomic<std::uint64_t> retryGeneration{0};
    // Bumped whenever the socket is replaced or released: events of an older socket are ignored.
    std::atomic<std::uint64_t> socketGeneration{0};
    // Bumped whenever the heartbeat timer is replaced or released: ticks of an older timer do nothing.
    std::atomic<std::uint64_t> heartbeatGeneration{0};

    std::recursive_mutex
        connectionLock;  // guards server, timer, retryTimer, waitingFrames, lastUri, socketFactory
    std::unique_ptr<Platform::WebSocketClient> server;
    std::unique_ptr<Platform::Timer> timer;
    std::unique_ptr<Platform::Timer> retryTimer;
    std::vector<std::string> waitingFrames;
    std::string lastUri;
    std::shared_ptr<Platform::WebSocketFactory> socketFactory;

    std::mutex registryLock;  // guards callbacks, answered, messageHandlers
    // The reply callbacks of requests sent and not answered yet, by request id.
    std::map<std::int32_t, Handler> callbacks;
    // Requests whose callback has had its reply: a repeated reply must not run it again (a purchase
    // credited twice), nor pass for a push of its type. Only the latest answeredKept are kept, so a
    // long session does not grow it for ever; a repeat comes soon after its reply or not at all.
    std::set<std::int32_t> answered;
    static constexpr std::size_t answeredKept = 4096;
    std::map<std::string, Handler> messageHandlers;

    std::mutex callbackLock;  // guards the three hook callbacks
    Action authorizeAction;
    ResultAction authorizeResult;  // until its first outcome
    ResultAction reconnectResult;
    ResultAction connectedAction;
};

}  // namespace Quarvel::API
