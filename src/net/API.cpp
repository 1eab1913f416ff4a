// API: connection, heartbeat, reconnection and dispatch of the server link.
#include "net/API.h"

#include "net/MessageTypes.h"
#include "net/TokenMasker.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/net/BeastWebSocketFactory.h"

#include <algorithm>
#include <exception>
#include <random>
#include <utility>

namespace Quarvel::API {
namespace {

using Platform::Log;

// Runs the server link as a cycle. Connect makes a socket, its opening starts the heartbeat and
// posts AfterOpen, which leads to authorization, and OnAuthorized then releases the waiting
// frames. A socket error or a silent server raises failedAttempts and calls Reconnect, which
// closes the socket and comes back to Connect, at once or through a timer. Sockets, heartbeats and
// retries each carry a generation number, so work left over from a replaced one recognises itself
// as stale and stops.
constexpr const char* NoAuthorizationRegistered =
    "Connection was successful, but no authorization command was registered - if this is intentional, "
    "use skipAuth when calling Connect. Otherwise, you must use SetAuthorize!";

// No exception leaves a callback of ours: it is logged at error level and that operation is dropped.
template <typename Action>
void Guarded(const char* what, Action&& action) {
    try {
        action();
    } catch (const std::exception& e) {
        Log::Error("{} failed: {}", what, e.what());
    } catch (...) {
        Log::Error("{} failed: unknown exception", what);
    }
}

// Takes the callback out under its lock so the caller can run it unlocked. A callback that sets a
// hook itself would otherwise block on the same non-recursive mutex.
template <typename Callback>
Callback Copy(std::mutex& lock, const Callback& callback) {
    std::lock_guard guard(lock);
    return callback;
}

}  // namespace

API& API::Instance() {
    static API* instance = new API();  // never destroyed: socket and timer threads may outlive main
    return *instance;
}

API::API() : socketFactory(std::make_shared<Platform::BeastWebSocketFactory>()) {}

// One failure gives 250 ms plus 0 to 62 at random, two give 500, and from the sixth on the base is
// 8000 plus up to 2000.
std::chrono::milliseconds API::RetryDelay(int failures) {
    if (failures <= 0) return std::chrono::milliseconds(0);
    // The limit of 16 keeps the shift and the product in range however long the failures go on;
    // RetryCap has taken over long before.
    const int doublings = std::min(failures - 1, 16);
    const auto base = std::min(RetryBase * (std::int64_t{1} << doublings), RetryCap);
    static std::mutex lock;
    static std::minstd_rand random{std::random_device{}()};
    std::uniform_int_distribution<std::int64_t> extra(0, base.count() / 4);
    // The random engine is shared by all callers, and drawing from it changes its state.
    std::lock_guard guard(lock);
    return base + std::chrono::milliseconds(extra(random));
}

std::int64_t API::Now() {
    return Platform::Time::Instance().SteadyMillis();
}

void API::SetSocketFactory(std::shared_ptr<Platform::WebSocketFactory> factory) {
    std::lock_guard guard(connectionLock);
    socketFactory = std::move(factory);
}

void API::SetAuthorize(Action action) {
    std::lock_guard guard(callbackLock);
    authorizeAction = std::move(action);
}

void API::SetAuthResult(ResultAction action) {
    std::lock_guard guard(callbackLock);
    authorizeResult = std::move(action);
}

void API::SetOnConnected(ResultAction action) {
    std::lock_guard guard(callbackLock);
    connectedAction = std::move(action);
}

bool API::RegisterHandler(const std::string& messageType, Handler handler) {
    if (!handler) {
        Log::Warning("Refused an empty handler for {}", messageType);
        return false;
    }
    std::lock_guard guard(registryLock);
    if (!messageHandlers.emplace(messageType, std::move(handler)).second) {
        Log::Warning("A handler for {} is already registered; the new one is refused", messageType);
        return false;
    }
    return true;
}

void API::SetCallback(std::int32_t id, Handler callback) {
    // A request without a callback is not recorded, so a reply to it is looked up by type in
    // Dispatch like a push.
    if (!callback) return;
    {
        std::lock_guard guard(registryLock);
        callbacks.insert_or_assign(id, std::move(callback));
    }
    // Balanced by the Fulfilled call in Dispatch when the reply takes the callback out.
    Platform::MainThreadQueue::Instance().Expect();
}

void API::ReleaseSocket() {
    // Bumped before Close, so events that closing sets off already count as stale.
    ++socketGeneration;
    connected = false;
    if (server) {
        server->Close();
        server.reset();
    }
}

void API::DropRetry() {
    ++retryGeneration;
    // Its tick only posts to the main thread, so stopping it here waits for nothing of ours.
    retryTimer.reset();
}

bool API::ReconnectionUnderWay() const {
    // Under way means a socket that is still opening or a retry that is scheduled. retryTimer
    // stays set after it fires until Connect drops it, so the gap before RetryNow runs counts too.
    return !connected && (server || retryTimer);
}

void API::Connect(const std::string& uri, bool skipAuth) {
    std::lock_guard guard(connectionLock);
    lastUri = uri;
    DropRetry();
    // The old socket goes first, and with it `connected`: the new one is not open yet.
    ReleaseSocket();
    // The event callbacks below capture this number, which must be the latest bump or every event
    // of the new socket would be ignored.
    const std::uint64_t generation = ++socketGeneration;

    Platform::WebSocketEvents events;
    events.onOpen = [this, generation] {
        if (IsCurrent(generation)) OnSocketOpened();
    };
    events.onError = [this, generation](const std::string& message, const std::string& inner) {
        if (IsCurrent(generation)) OnSocketError(message, inner);
    };
    events.onClose = [this, generation] {
        if (IsCurrent(generation)) OnSocketClosed();
    };
    events.onMessage = [this, generation](const std::string& text) {
        if (IsCurrent(generation)) OnMessageReceived(text);
    };

    // Remembered for AfterOpen and for later reconnections, which pass the same choice on.
    skipAuthorization = skipAuth;
    server = socketFactory ? socketFactory->Create(uri, std::move(events)) : nullptr;
    if (!server) {
        Log::Error("No WebSocket client could be made for {}", uri);
        return;
    }
    // Opened only once `server` is set, because OnSocketOpened inspects it.
    server->Open();
}

void API::OnSocketOpened() {
    // Starts the timeout afresh; otherwise the first tick would measure from the last pong of the
    // previous connection.
    lastPing = Now();
    std::unique_ptr<Platform::Timer> previous;
    std::uint64_t generation = 0;
    bool opened = false;
    {
        std::lock_guard guard(connectionLock);
        previous = std::move(timer);
        ++heartbeatGeneration;
        // The socket may have been released while this thread waited for the lock, so its state is
        // checked again under it.
        if (server && server->IsOpen() && server->IsHandshaken()) {
            connected = true;
            const std::uint64_t beat = ++heartbeatGeneration;
            timer = Platform::Time::Instance().StartPeriodic(HeartbeatInterval,
                                                             [this, beat] { HeartbeatTick(beat); });
            generation = socketGeneration;
            opened = true;
        }
    }
    // Stopped only here, after the lock is released.
    if (previous) previous->Stop();
    if (!opened) return;
    Platform::MainThreadQueue::Instance().Post([this, generation] { AfterOpen(generation); });
}

void API::AfterOpen(std::uint64_t generation) {
    // The socket that opened was replaced before the main thread got here: its successor reports.
    if (!IsCurrent(generation)) return;
    if (auto action = Copy(callbackLock, connectedAction))
        Guarded("Connection callback", [&] { action(true); });
    // Skipping authorization still reports success, since OnAuthorized is what sends the waiting
    // frames.
    if (skipAuthorization) {
        OnAuthorized(true);
    } else if (auto authorize = Copy(callbackLock, authorizeAction)) {
        Guarded("Authorization", authorize);
    } else {
        Log::Error("{}", NoAuthorizationRegistered);
    }
}

void API::OnSocketError(const std::string& message, const std::string& inner) {
    // Read now, not inside the posted task, so the task can tell whether the socket changed in
    // between.
    const std::uint64_t generation = socketGeneration;
    Platform::MainThreadQueue::Instance().Post([this, generation, message, inner] {
        // An error of a socket that has since been replaced says nothing about the current one.
        if (!IsCurrent(generation)) return;
        Log::Error("API Server connect error: {} IE: {}", message, inner);
        if (auto action = Copy(callbackLock, connectedAction))
            Guarded("Connection callback", [&] { action(false); });
        // Clears the count that MaxReconnectAttempts limits, so repeated errors are slowed by the
        // growing failedAttempts and not cut off.
        reconnectAttempts = 0;
        ++failedAttempts;
        Reconnect();
    });
}

// A close starts no reconnection by itself; the heartbeat notices the missing pongs and does it.
void API::OnSocketClosed() {}

void API::OnMessageReceived(const std::string& text) {
    // Handled on the I/O thread, so a busy main thread cannot make the connection look dead.
    if (text == Frames::Pong) {
        lastPing = Now();
        failedAttempts = 0;  // the server answers: the back-off starts over
        return;
    }
    if (text == Frames::Bye) {
        // The server's farewell stops the heartbeat as well, so nothing reconnects until another
        // frame is sent.
        Disconnect(false);
        return;
    }
    if (Log::Enabled(Platform::LogLevel::Info)) Log::Info("Recieved Message: {}", TokenMasker::Mask(text));
    Platform::MainThreadQueue::Instance().Post(
        [this, text]() mutable { Dispatch(ParseResponse(std::move(text))); });
}

void API::OnAuthorized(bool authorized) {
    // The first outcome after SetAuthResult goes to its callback even when reconnections came before
    // it: start-up waits for it to leave the loading screen.
    ResultAction first;
    ResultAction again;
    {
        std::lock_guard guard(callbackLock);
        // Taken out so it runs once, while reconnectResult stays and hears later outcomes too.
        first = std::exchange(authorizeResult, nullptr);
        again = reconnectResult;
    }
    if (first) Guarded("Authorization result", [&] { first(authorized); });
    if (again) Guarded("Authorization result", [&] { again(authorized); });
    // Runs for a refusal as well. Frames sent by the authorization itself do not wait here,
    // because `connected` is already true by then.
    SendWaitingFrames();
}

void API::SendWaitingFrames() {
    std::lock_guard guard(connectionLock);
    if (waitingFrames.empty() || !connected || !server) return;
    Log::Info("Successfully reconnected - sending message...");
    // The lock is held for the whole loop, so a frame from another thread cannot slip in between
    // the waiting ones.
    for (auto& frame : waitingFrames) server->Send(std::move(frame));
    waitingFrames.clear();
}

void API::Dispatch(const APIResponse& response) {
    Handler target;
    {
        std::lock_guard guard(registryLock);
        // A pending request is matched first, then a repeated reply, and only then a push by its
        // type.
        if (auto request = callbacks.find(response.id); request != callbacks.end()) {
            // One reply per request: the request leaves the registry with it.
            target = std::move(request->second);
            callbacks.erase(request);
            Platform::MainThreadQueue::Instance().Fulfilled();
            answered.insert(response.id);
            // Ids count up, so the smallest is the oldest.
            while (answered.size() > answeredKept) answered.erase(answered.begin());
        } else if (answered.contains(response.id)) {
            Log::Warning("Dropped a repeated reply to request {}", response.id);
            return;
        } else if (!response.type.empty()) {
            if (auto handler = messageHandlers.find(response.type); handler != messageHandlers.end())
                target = handler->second;
        }
    }
    // Run after the lock is released, so the handler can send a new request, which needs
    // registryLock for its callback.
    if (target) Guarded("Handling a server message", [&] { target(response); });
}

void API::HeartbeatTick(std::uint64_t beat) {
    if (beat != heartbeatGeneration) return;
    {
        std::lock_guard guard(connectionLock);
        if (ReconnectionUnderWay()) return;  // it keeps its own time
    }
    SendFrame(Frames::Ping);
    const std::int64_t elapsed = Now() - lastPing;
    // With ticks every 3000 ms and no pong since opening, the ticks near 3000, 6000 and 9000 pass
    // and the one near 12000 reconnects.
    if (elapsed >= 0 && elapsed <= HeartbeatTimeoutMillis) return;
    std::unique_ptr<Platform::Timer> own;
    {
        std::lock_guard guard(connectionLock);
        if (beat != heartbeatGeneration) return;  // replaced meanwhile: its successor keeps watch
        // The timer gives itself up here; the next successful opening starts a new one.
        own = std::move(timer);
        ++heartbeatGeneration;
    }
    Log::Warning("Connection Timed Out... Reconnecting...");
    own.reset();  // stopping a timer from its own tick does not wait
    reconnectAttempts = 0;
    ++failedAttempts;
    Reconnect();
}

void API::SendFrame(std::string text) {
    std::lock_guard guard(connectionLock);
    if (connected && server) {
        server->Send(std::move(text));
        return;
    }
    // Read before the frame is queued and used at the end, so a frame that finds a reconnection
    // running does not start another.
    const bool underWay = ReconnectionUnderWay();
    if (text == Frames::Ping) {
        if (underWay) return;  // a stale ping is not worth keeping
    } else {
        // Every frame waits for the reconnection, in order; only a very long wait drops the oldest.
        if (waitingFrames.size() >= MaxWaitingFrames) {
            Log::Warning("Dropped the oldest of {} frames waiting for the connection", waitingFrames.size());
            waitingFrames.erase(waitingFrames.begin());
        }
        waitingFrames.push_back(std::move(text));
    }
    Log::Error("Failed to send message - web socket isn't open yet! Attempting to reconnect...");
    // The frame is already queued at this point, so it goes out with the connection this call
    // brings.
    if (!underWay) Reconnect();
}

void API::Disconnect(bool retry) {
    std::unique_ptr<Platform::Timer> stopped;
    {
        std::lock_guard guard(connectionLock);
        DropRetry();
        ReleaseSocket();
        if (!retry) {
            // Moved out under the lock and stopped after it. With `retry` there is nothing to
            // stop.
            stopped = std::move(timer);
            ++heartbeatGeneration;
        }
    }
    if (stopped) stopped->Stop();
}

void API::Reconnect(Action onConnected) {
    std::lock_guard guard(connectionLock);
    // Must pass true: the caller still holds connectionLock, and false would stop the heartbeat
    // under it. The lock is recursive so that these nested calls can take it again.
    Disconnect(true);
    // Attempts 1 to 10 go on and the eleventh stops here, with the socket already closed and
    // `onConnected` dropped.
    if (++reconnectAttempts > MaxReconnectAttempts) {
        Log::Warning("Not reconnecting: {} reconnections in a row", MaxReconnectAttempts);
        return;
    }
    {
        std::lock_guard callbacks(callbackLock);
        // Replaces the action of any earlier Reconnect, even when this one has none. A refusal
        // reaches the wrapper but does not run the action.
        reconnectResult = [onConnected = std::move(onConnected)](bool authorized) {
            if (authorized && onConnected) onConnected();
        };
    }
    const auto delay = RetryDelay(failedAttempts);
    if (delay.count() == 0) {
        Connect(lastUri, skipAuthorization);
        return;
    }
    Log::Info("Reconnecting in {} ms", delay.count());
    const std::uint64_t generation = ++retryGeneration;
    // The tick only posts, so the connecting itself happens on the main thread.
    retryTimer = Platform::Time::Instance().StartOnce(delay, [this, generation] {
        Platform::MainThreadQueue::Instance().Post([this, generation] { RetryNow(generation); });
    });
}

void API::RetryNow(std::uint64_t generation) {
    std::lock_guard guard(connectionLock);
    // The task may already be queued when Connect or Disconnect drops the retry, and resetting the
    // timer cannot recall it.
    if (generation != retryGeneration) return;
    Connect(lastUri, skipAuthorization);
}

}  // namespace Quarvel::API
