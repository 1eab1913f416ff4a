// NetworkServer: listeners, TLS WebSocket sessions and HTTPS picture sessions on Beast.
//
// Threading: each I/O thread runs an I/O context of its own, and connections are dealt out to them in
// turn, so the threads share no queue and wake no one but themselves for socket work; every socket
// still has a strand. The game logic runs on a thread of its own (its own context), so it never
// waits behind TLS work. Sessions put frames and events in the game thread's inbox, which it takes
// in turns of many; the game thread posts sends back to a session's strand through a Peer that holds
// the session only weakly.
//
// Writes: what the game logic sends a connection during one of its turns reaches the session's strand
// as one batch, and the session writes all of it (every frame it holds, up to a bound) as one TLS
// write: Beast writes one WebSocket message per operation, so the frames go through a layer below
// the WebSocket stream that gathers them while a batch is written and then hands the whole run to
// TLS at once. Order is the queue's; a connection that stops reading is dropped once its queue is
// full, so a slow reader holds a bounded amount of memory.
#include "NetworkServer.h"

#include "StageTimes.h"

#include "platform/core/Log.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Server {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

constexpr auto kHandshakeTimeout = 10s;
constexpr auto kHttpIdleTimeout = 30s;
// An avatar upload (2 MiB at most) with its form around it.
constexpr std::uint64_t kHttpBodyLimit = 2 * 1024 * 1024 + 64 * 1024;
// The request line and headers of an HTTP request (the WebSocket upgrade included).
constexpr std::uint32_t kHeaderLimit = 8 * 1024;
// After a refusal, what the client still sends is read and dropped for this long, up to this much.
constexpr auto kLingerTimeout = 5s;
constexpr std::size_t kLingerBytes = 4 * 1024 * 1024;
// A client that stops reading while this many frames wait for it is dropped.
constexpr std::size_t kMaxQueuedFrames = 4096;
// One write takes frames up to about this many bytes (at least one frame, whatever its size).
constexpr std::size_t kBatchBytes = 64 * 1024;
// How often the game logic's timed steps are run.
constexpr auto kTickInterval = 5ms;
// The most events from the I/O threads one turn of the game logic takes before it hands over what
// it sent.
constexpr std::size_t kTurnEvents = 64;

std::int64_t SteadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool Routine(const beast::error_code& ec) {
    return ec == websocket::error::closed || ec == net::error::eof || ec == net::error::operation_aborted ||
           ec == net::error::connection_reset || ec == ssl::error::stream_truncated ||
           ec == beast::error::timeout || ec == http::error::end_of_stream;
}

std::string RemoteAddress(const tcp::socket& socket) {
    beast::error_code ec;
    const auto endpoint = socket.remote_endpoint(ec);
    return ec ? std::string("unknown") : endpoint.address().to_string();
}

// A request the HTTP parser could not read, other than one cut short.
bool Malformed(const beast::error_code& ec) {
    return ec.category() == make_error_code(http::error::bad_method).category() &&
           ec != http::error::end_of_stream && ec != http::error::partial_message &&
           ec != http::error::need_more && ec != http::error::need_buffer && ec != http::error::short_read;
}

// The plain-text answer to a request refused before it was read to its end; it closes the
// connection.
http::response<http::string_body> Refusal(http::status status, std::string text) {
    http::response<http::string_body> response{status, 11};
    response.set(http::field::server, "vorlo-server");
    response.set(http::field::content_type, "text/plain");
    response.keep_alive(false);
    response.body() = std::move(text);
    response.prepare_payload();
    return response;
}

// Reads and drops what comes until the client closes, left bytes have come or the timer ends.
template <typename Keeper>
void Drain(Keeper keeper, beast::ssl_stream<beast::tcp_stream>& stream, std::size_t left) {
    auto scratch = std::make_shared<std::array<char, 16 * 1024>>();
    stream.async_read_some(
        net::buffer(*scratch), [keeper, &stream, scratch, left](beast::error_code ec, std::size_t read) {
            if (ec || read >= left) {
                beast::error_code ignored;
                beast::get_lowest_layer(stream).socket().shutdown(tcp::socket::shutdown_both, ignored);
                beast::get_lowest_layer(stream).close();
                return;
            }
            Drain(keeper, stream, left - read);
        });
}

// Closing a socket with unread input makes the kernel reset the connection, and a client that is
// still sending then loses the answer it was sent. So after a refusal the server ends its side
// (the client reads the end of the stream after the answer) and drains the rest of what the
// client sends (for a while, up to a bound) until it closes its end.
template <typename Keeper>
void DrainThenClose(Keeper keeper, beast::ssl_stream<beast::tcp_stream>& stream) {
    beast::error_code ignored;
    beast::get_lowest_layer(stream).socket().shutdown(tcp::socket::shutdown_send, ignored);
    beast::get_lowest_layer(stream).expires_after(kLingerTimeout);
    Drain(std::move(keeper), stream, kLingerBytes);
}

// A stream layer below the WebSocket stream that can hold writes back: while held, every write is
// copied into a buffer and reported done at once; Release() hands the buffer to the next layer in
// one write. Unheld writes (the WebSocket's own pings, pongs and close frames between batches) go out
// the same way, one buffer at a time, and are reported done once written, so a peer that stops
// reading still holds them up as it would without this layer. Everything runs on the stream's strand.
template <typename NextLayer>
class WriteBatcher {
  public:
    using executor_type = typename NextLayer::executor_type;

    template <typename... Args>
    explicit WriteBatcher(Args&&... args) : next(std::forward<Args>(args)...) {}

    executor_type get_executor() noexcept { return next.get_executor(); }
    NextLayer& next_layer() noexcept { return next; }
    const NextLayer& next_layer() const noexcept { return next; }

    template <typename Buffers, typename Handler>
    auto async_read_some(const Buffers& buffers, Handler&& handler) {
        return next.async_read_some(buffers, std::forward<Handler>(handler));
    }

    template <typename Buffers, typename Token>
    auto async_write_some(const Buffers& buffers, Token&& token) {
        return net::async_initiate<Token, void(beast::error_code, std::size_t)>(
            [this](auto handler, const Buffers& data) {
                const std::size_t size = net::buffer_size(data);
                if (failure) return Complete(std::move(handler), failure, 0);
                const std::size_t at = pending.size();
                pending.resize(at + size);
                net::buffer_copy(net::buffer(pending.data() + at, size), data);
                if (held) return Complete(std::move(handler), {}, size);
                waiting.push_back(MakeWaiter(std::move(handler), size));
                if (!sending) Flush();
            },
            token, buffers);
    }

    // The flush under way keeps owner (what holds this stream) alive until its write ends.
    void KeepAlive(std::weak_ptr<void> holder) { owner = std::move(holder); }
    // Holds writes until Release(); a flush under way may still be writing earlier ones.
    void Hold() { held = true; }
    // Writes what was held; done(error) once it is written.
    void Release(std::function<void(beast::error_code)> done) {
        held = false;
        released = std::move(done);
        if (!sending) Flush();
    }

  private:
    struct Waiter {
        virtual ~Waiter() = default;
        virtual void Done(beast::error_code ec) = 0;
    };
    template <typename Handler>
    struct WaiterFor final : Waiter {
        WaiterFor(Handler handler, std::size_t size) : handler(std::move(handler)), size(size) {}
        void Done(beast::error_code ec) override {
            auto call = std::move(handler);
            call(ec, ec ? 0 : size);
        }
        Handler handler;
        std::size_t size;
    };
    template <typename Handler>
    static std::unique_ptr<Waiter> MakeWaiter(Handler handler, std::size_t size) {
        return std::make_unique<WaiterFor<Handler>>(std::move(handler), size);
    }

    // A write may not finish inside its own call: its handler runs later on its executor.
    template <typename Handler>
    void Complete(Handler handler, beast::error_code ec, std::size_t size) {
        net::post(get_executor(), beast::bind_front_handler(std::move(handler), ec, size));
    }

    void Flush() {
        if (pending.empty()) {
            if (released)
                net::post(get_executor(), beast::bind_front_handler(std::exchange(released, {}), failure));
            return;
        }
        sending = true;
        writing.swap(pending);
        pending.clear();
        auto done = std::exchange(waiting, {});
        auto release = std::exchange(released, {});
        net::async_write(next, net::buffer(writing),
                         [this, keep = owner.lock(), done = std::move(done), release = std::move(release)](
                             beast::error_code ec, std::size_t) mutable {
                             sending = false;
                             writing.clear();
                             if (ec && !failure) failure = ec;
                             for (auto& waiter : done) waiter->Done(ec);
                             if (release) release(ec);
                             if (!held && (!pending.empty() || released)) Flush();
                         });
    }

    NextLayer next;
    std::string pending;  // written while held, or while a flush was under way
    std::string writing;  // the flush under way
    std::vector<std::unique_ptr<Waiter>> waiting;
    std::function<void(beast::error_code)> released;
    std::weak_ptr<void> owner;
    beast::error_code failure;
    bool held = false;
    bool sending = false;
};

// The WebSocket stream's close ends the TLS stream below the batching layer.
template <typename NextLayer>
void teardown(beast::role_type role, WriteBatcher<NextLayer>& stream, beast::error_code& ec) {
    using websocket::teardown;
    teardown(role, stream.next_layer(), ec);
}

template <typename NextLayer, typename Handler>
void async_teardown(beast::role_type role, WriteBatcher<NextLayer>& stream, Handler&& handler) {
    using websocket::async_teardown;
    async_teardown(role, stream.next_layer(), std::forward<Handler>(handler));
}

class GameSession;

// What every session shares: the I/O context, the TLS context, the game strand and the game logic.
struct ServerContext {
    NetworkServer::Options options;
    GameEvents& game;
    // One per I/O thread; the first also holds the listeners and the signals.
    std::vector<std::unique_ptr<net::io_context>> ios;
    std::vector<net::executor_work_guard<net::io_context::executor_type>> ioWork;
    std::size_t nextIo = 0;  // the listeners' thread only
    // The game logic: one thread runs this context, so its handlers run one after the other.
    net::io_context gameIo{1};
    net::strand<net::io_context::executor_type> gameStrand{net::make_strand(gameIo)};
    ssl::context tls{ssl::context::tls_server};

    // Sessions the game logic sent frames to in its current turn, in the order it first did; game
    // thread only.
    std::vector<std::shared_ptr<GameSession>> staged;
    bool inTurn = false;  // a turn that delivers what it staged when it ends

    ServerContext(NetworkServer::Options options, GameEvents& game)
        : options(std::move(options)), game(game) {
        if (this->options.stageTimes) stages.emplace();
        for (int i = 0; i < std::max(1, this->options.threads); ++i) {
            ios.push_back(std::make_unique<net::io_context>(1));
            ioWork.push_back(net::make_work_guard(*ios.back()));
        }
    }

    // The context of the next connection.
    net::io_context& NextIo() { return *ios[nextIo++ % ios.size()]; }

    // Events wait in an inbox, and one drain on the game strand runs every event that came meanwhile
    // as one turn: a burst of answers then costs the game thread one wake-up and each connection one
    // batch (one TLS write) for all the pushes it caused, instead of one of each per answer. A long
    // run is cut into turns of kTurnEvents, so the first replies of a burst do not wait for its last.
    struct Event {
        std::function<void()> task;
        std::int64_t arrived = 0;  // steady ns, when stage times are kept
    };
    std::mutex inboxLock;                   // guards inbox and drainPosted
    std::vector<Event> inbox;               // in arrival order
    bool drainPosted = false;               // a drain is on its way and will see the inbox
    std::vector<Event> draining;            // game thread only
    std::optional<StageTimes> stages;       // when asked for
    std::vector<std::int64_t> turnHandled;  // game thread: when this turn's events were handled
    std::int64_t eventArrived = 0;          // game thread: the arrival of the event being handled

    // Runs task on the game strand; a failure is logged and dropped, never thrown into an I/O thread.
    // What the task sent leaves at the end of its turn.
    template <typename Task>
    void OnGame(Task&& task) {
        const std::int64_t arrived = stages ? SteadyNanos() : 0;
        bool post = false;
        {
            std::lock_guard guard(inboxLock);
            inbox.push_back({std::forward<Task>(task), arrived});
            post = !std::exchange(drainPosted, true);
        }
        if (post) net::post(gameStrand, [this] { DrainInbox(); });
    }

    // Game strand: runs what the inbox holds, in order.
    void DrainInbox() {
        {
            std::lock_guard guard(inboxLock);
            draining.swap(inbox);
            drainPosted = false;
        }
        inTurn = true;
        std::size_t turnEvents = 0;
        for (auto& event : draining) {
            const std::int64_t started = stages ? SteadyNanos() : 0;
            eventArrived = event.arrived;
            // Nothing may leave here: the rest of the run would be lost with it.
            try {
                event.task();
            } catch (const std::exception& failure) {
                Platform::Log::Error("Game event failed: {}", failure.what());
            } catch (...) {
                Platform::Log::Error("Game event failed: unknown exception");
            }
            event.task = nullptr;  // what it holds (a session, a frame) goes now, not after the run
            eventArrived = 0;
            if (stages) {
                const std::int64_t handled = SteadyNanos();
                stages->Add(StageTimes::Stage::Queue, started - event.arrived);
                stages->Add(StageTimes::Stage::Handle, handled - started);
                turnHandled.push_back(handled);
            }
            if (++turnEvents == kTurnEvents) {
                DeliverStaged();
                inTurn = true;
                turnEvents = 0;
            }
        }
        draining.clear();
        DeliverStaged();
    }

    // Game thread: session has frames of this turn to send.
    void Stage(std::shared_ptr<GameSession> session) {
        // Anything that sends outside a turn of OnGame or the tick still gets its frames out.
        if (staged.empty() && !inTurn) net::post(gameStrand, [this] { DeliverStaged(); });
        staged.push_back(std::move(session));
    }
    // Game thread: hands every session its frames of this turn, one batch each.
    void DeliverStaged();
};

// One game connection: TLS, WebSocket upgrade, then a read loop and a write queue.
class GameSession : public std::enable_shared_from_this<GameSession> {
  public:
    GameSession(tcp::socket&& socket, ServerContext& server, ConnectionId id)
        : address(RemoteAddress(socket)), ws(std::move(socket), server.tls), server(server), id(id) {}

    void Start() {
        net::dispatch(ws.get_executor(),
                      beast::bind_front_handler(&GameSession::OnStart, shared_from_this()));
    }

    // Both may be called from any thread. On the game thread they are gathered and handed over at
    // the end of the turn, so a turn's frames (and a close after them) reach the strand together.
    void Send(std::string frame) {
        if (server.gameStrand.running_in_this_thread()) {
            if (!staging) {
                staging = true;
                server.Stage(shared_from_this());
            }
            outbox.push_back(std::move(frame));
            if (server.eventArrived && (!stagedCause || server.eventArrived < stagedCause))
                stagedCause = server.eventArrived;
            return;
        }
        std::vector<std::string> one;
        one.push_back(std::move(frame));
        net::post(ws.get_executor(), [self = shared_from_this(), one = std::move(one)]() mutable {
            self->Deliver(std::move(one), false, 0);
        });
    }
    void Close() {
        if (server.gameStrand.running_in_this_thread()) {
            if (!staging) {
                staging = true;
                server.Stage(shared_from_this());
            }
            closeStaged = true;
            return;
        }
        net::post(ws.get_executor(), [self = shared_from_this()] { self->Deliver({}, true, 0); });
    }

    // Game thread: what this turn staged goes to the session's strand.
    void HandOver() {
        staging = false;
        const std::int64_t handed = server.stages ? SteadyNanos() : 0;
        net::post(ws.get_executor(), [self = shared_from_this(), frames = std::exchange(outbox, {}),
                                      close = std::exchange(closeStaged, false), handed,
                                      cause = std::exchange(stagedCause, 0)]() mutable {
            if (auto& stages = self->server.stages)
                stages->Add(StageTimes::Stage::ToIo, SteadyNanos() - handed);
            self->Deliver(std::move(frames), close, cause);
        });
    }

  private:
    void OnStart() {
        ws.next_layer().KeepAlive(weak_from_this());
        beast::get_lowest_layer(ws).expires_after(kHandshakeTimeout);
        ws.next_layer().next_layer().async_handshake(
            ssl::stream_base::server, beast::bind_front_handler(&GameSession::OnTls, shared_from_this()));
    }

    void OnTls(beast::error_code ec) {
        if (ec) return Finish(ec, "TLS handshake");
        beast::get_lowest_layer(ws).expires_never();
        auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
        timeouts.idle_timeout = 30s;
        timeouts.keep_alive_pings = true;
        ws.set_option(timeouts);
        ws.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& response) { response.set(http::field::server, "vorlo-server"); }));
        // The frame limit is kept by Read, not by Beast, which would drop the connection at the
        // frame's header while the client is still sending it, losing the close code.
        ws.read_message_max(0);
        // The upgrade request is read here, so that a request too large or malformed gets its
        // answer instead of a dropped connection.
        upgrade.emplace();
        upgrade->header_limit(kHeaderLimit);
        upgrade->body_limit(kHeaderLimit);
        beast::get_lowest_layer(ws).expires_after(kHandshakeTimeout);
        http::async_read(ws.next_layer().next_layer(), buffer, *upgrade,
                         beast::bind_front_handler(&GameSession::OnUpgrade, shared_from_this()));
    }

    void OnUpgrade(beast::error_code ec, std::size_t) {
        if (ec == http::error::header_limit)
            return Refuse(http::status::request_header_fields_too_large, "Request header too large");
        if (ec == http::error::body_limit)
            return Refuse(http::status::payload_too_large, "Request too large");
        if (Malformed(ec)) return Refuse(http::status::bad_request, "Bad request");
        if (ec) return Finish(ec, "upgrade request");
        beast::get_lowest_layer(ws).expires_never();
        // A client sends nothing more before the handshake's answer.
        buffer.consume(buffer.size());
        ws.async_accept(upgrade->release(),
                        beast::bind_front_handler(&GameSession::OnAccept, shared_from_this()));
    }

    void Refuse(http::status status, std::string text) {
        Platform::Log::Info("Connection {}: refused its upgrade request ({})", id, static_cast<int>(status));
        refusal = Refusal(status, std::move(text));
        beast::get_lowest_layer(ws).expires_after(kLingerTimeout);
        http::async_write(ws.next_layer().next_layer(), refusal,
                          [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec) return self->Finish(ec, "refusal");
                              DrainThenClose(self, self->ws.next_layer().next_layer());
                          });
    }

    void OnAccept(beast::error_code ec) {
        if (ec) return Finish(ec, "WebSocket handshake");
        opened = true;
        server.OnGame(
            [&game = server.game, id = id, peer = std::make_shared<SessionPeer>(weak_from_this(), address)] {
                game.OnOpen(id, peer);
            });
        Read();
    }

    // A frame is read piece by piece, at most one byte over the limit: a larger one is not kept
    // but closes the connection with 1009, whose close handshake reads and drops the rest of it.
    void Read() {
        const std::size_t room =
            server.options.maxFrameBytes + 1 - std::min(buffer.size(), server.options.maxFrameBytes);
        ws.async_read_some(buffer, room, beast::bind_front_handler(&GameSession::OnRead, shared_from_this()));
    }

    void OnRead(beast::error_code ec, std::size_t) {
        if (ec) return Finish(ec, "read");
        if (buffer.size() > server.options.maxFrameBytes) {
            Platform::Log::Warning("Connection {} sent a frame over {} bytes; closing it", id,
                                   server.options.maxFrameBytes);
            buffer.consume(buffer.size());
            return StartClose(websocket::close_code::too_big);
        }
        if (!ws.is_message_done()) return Read();
        server.OnGame([&game = server.game, id = id, frame = beast::buffers_to_string(buffer.data())] {
            game.OnFrame(id, frame);
        });
        buffer.consume(buffer.size());
        Read();
    }

    // On the strand: frames of one turn of the game logic, then perhaps the close it asked for.
    // cause: when the oldest event that made them reached the game thread's inbox (stage times).
    void Deliver(std::vector<std::string> frames, bool close, std::int64_t cause) {
        for (auto& frame : frames)
            if (!Queue(std::move(frame), cause)) return;
        if (close) closeWhenDrained = true;
        if (writing || closing || finished) return;
        if (!queue.empty()) return WriteBatch();
        if (closeWhenDrained) StartClose();
    }

    bool Queue(std::string frame, std::int64_t cause) {
        if (closing || finished || dropped) return false;
        if (queue.size() >= kMaxQueuedFrames) {
            Platform::Log::Warning("Connection {} stopped reading; dropping it", id);
            dropped = true;
            beast::get_lowest_layer(ws).socket().close();
            return false;
        }
        queue.push_back(std::move(frame));
        if (server.stages) queuedAt.push_back({SteadyNanos(), cause});
        return true;
    }

    // The frames at the front of the queue, up to the batch size, as one write. Each becomes a
    // message of its own; the layer below gathers them while held.
    void WriteBatch() {
        writing = true;
        batchFrames = 0;
        batchError = {};
        for (std::size_t bytes = 0; batchFrames < queue.size() && (batchFrames == 0 || bytes < kBatchBytes);)
            bytes += queue[batchFrames++].size();
        written = 0;
        if (auto& stages = server.stages; stages && !queuedAt.empty()) {
            batchStarted = SteadyNanos();
            stages->Add(StageTimes::Stage::WriteWait, batchStarted - queuedAt.front().first);
        }
        ws.next_layer().Hold();
        WriteFrame();
    }

    void WriteFrame() {
        ws.text(true);
        ws.async_write(net::buffer(queue[written]),
                       beast::bind_front_handler(&GameSession::OnFrameWritten, shared_from_this()));
    }

    void OnFrameWritten(beast::error_code ec, std::size_t) {
        if (ec) batchError = ec;
        if (!ec && ++written < batchFrames && !closing) return WriteFrame();
        ws.next_layer().Release(
            [self = shared_from_this()](beast::error_code sent) { self->OnBatchWritten(sent); });
    }

    void OnBatchWritten(beast::error_code ec) {
        writing = false;
        if (auto& stages = server.stages; stages && !queuedAt.empty()) {
            const std::int64_t now = SteadyNanos();
            stages->Add(StageTimes::Stage::TlsWrite, now - batchStarted);
            const auto end =
                queuedAt.begin() + static_cast<std::ptrdiff_t>(std::min(batchFrames, queuedAt.size()));
            std::int64_t oldest = 0;
            for (auto at = queuedAt.begin(); at != end; ++at)
                if (at->second && (!oldest || at->second < oldest)) oldest = at->second;
            if (oldest) stages->Add(StageTimes::Stage::InServer, now - oldest);
            queuedAt.erase(queuedAt.begin(), end);
        }
        if (!ec) ec = batchError;
        if (ec) return Finish(ec, "write");
        if (finished) return;
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(batchFrames));
        if (closing) return;  // what waits is dropped
        if (!queue.empty()) return WriteBatch();
        if (closeWhenDrained) StartClose();
    }

    void StartClose(websocket::close_code code = websocket::close_code::normal) {
        if (closing || finished) return;
        closing = true;
        ws.async_close(code, beast::bind_front_handler(&GameSession::OnClosed, shared_from_this()));
    }

    void OnClosed(beast::error_code ec) { Finish(ec, "close"); }

    void Finish(beast::error_code ec, const char* step) {
        if (ec && !Routine(ec)) Platform::Log::Info("Connection {}: {} failed: {}", id, step, ec.message());
        if (finished) return;
        finished = true;
        if (!writing) queue.clear();
        if (opened) server.OnGame([&game = server.game, id = id] { game.OnClose(id); });
    }

    // The game logic's weak handle on this session.
    class SessionPeer final : public Peer {
      public:
        SessionPeer(std::weak_ptr<GameSession> session, std::string address)
            : session(std::move(session)), address(std::move(address)) {}
        void Send(std::string frame) override {
            if (auto alive = session.lock()) alive->Send(std::move(frame));
        }
        void Close() override {
            if (auto alive = session.lock()) alive->Close();
        }
        std::string Address() const override { return address; }

      private:
        std::weak_ptr<GameSession> session;
        const std::string address;
    };

    const std::string address;
    websocket::stream<WriteBatcher<beast::ssl_stream<beast::tcp_stream>>> ws;
    ServerContext& server;
    const ConnectionId id;
    // Game thread only: this turn's frames.
    std::vector<std::string> outbox;
    bool staging = false;
    bool closeStaged = false;
    std::int64_t stagedCause = 0;  // stage times: the oldest event arrival among outbox's causes
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::empty_body>> upgrade;
    http::response<http::string_body> refusal;
    std::deque<std::string> queue;  // the batch being written first
    // When each frame of queue came and when the event that made it reached the game thread's inbox
    // (0: none), when stage times are kept.
    std::deque<std::pair<std::int64_t, std::int64_t>> queuedAt;
    std::int64_t batchStarted = 0;
    std::size_t batchFrames = 0;
    std::size_t written = 0;
    beast::error_code batchError;
    bool writing = false;
    bool dropped = false;
    bool opened = false;
    bool closing = false;
    bool closeWhenDrained = false;
    bool finished = false;
};

void ServerContext::DeliverStaged() {
    inTurn = false;
    if (stages) {
        const std::int64_t now = SteadyNanos();
        for (const std::int64_t handled : turnHandled) stages->Add(StageTimes::Stage::Turn, now - handled);
        turnHandled.clear();
    }
    for (auto& session : std::exchange(staged, {})) session->HandOver();
}

// One HTTPS connection of the picture port: requests answered one after the other (keep-alive).
class PictureSession : public std::enable_shared_from_this<PictureSession> {
  public:
    PictureSession(tcp::socket&& socket, ServerContext& server)
        : stream(std::move(socket), server.tls), server(server) {}

    void Start() {
        net::dispatch(stream.get_executor(), [self = shared_from_this()] {
            beast::get_lowest_layer(self->stream).expires_after(kHandshakeTimeout);
            self->stream.async_handshake(ssl::stream_base::server,
                                         beast::bind_front_handler(&PictureSession::OnTls, self));
        });
    }

  private:
    void OnTls(beast::error_code ec) {
        if (ec) return Log(ec, "TLS handshake");
        Read();
    }

    void Read() {
        parser.emplace();
        parser->header_limit(kHeaderLimit);
        parser->body_limit(kHttpBodyLimit);
        beast::get_lowest_layer(stream).expires_after(kHttpIdleTimeout);
        http::async_read_header(stream, buffer, *parser,
                                beast::bind_front_handler(&PictureSession::OnHeader, shared_from_this()));
    }

    // A body over the limit is refused before it is read; a client that waits for "100 Continue"
    // before sending its body (curl does for uploads) gets it at once.
    void OnHeader(beast::error_code ec, std::size_t) {
        if (ec == http::error::end_of_stream) return Shutdown();
        if (ec == http::error::body_limit) return TooLarge();  // its length is over the limit
        // The request line may be unread: answer in HTTP/1.1 and close.
        if (ec == http::error::header_limit) return Refuse(431, "Request header too large");
        if (Malformed(ec)) return Refuse(400, "Bad request");
        if (ec) return Log(ec, "read");
        const auto& request = parser->get();
        keepAlive = request.keep_alive();
        version = request.version();
        if (beast::iequals(request[http::field::expect], "100-continue")) {
            continueResponse = {http::status::continue_, version};
            return http::async_write(stream, continueResponse,
                                     [self = shared_from_this()](beast::error_code written, std::size_t) {
                                         if (written) return self->Log(written, "write");
                                         self->ReadBody();
                                     });
        }
        ReadBody();
    }

    void TooLarge() {
        Refuse(413, "Request body too large");
        version = parser->get().version();
    }

    // An answer before the request was read to its end; the rest of it is drained, not answered.
    void Refuse(int status, std::string text) {
        keepAlive = false;
        drain = true;
        version = 11;
        Respond({status, "text/plain", std::move(text)});
    }

    void ReadBody() {
        http::async_read(stream, buffer, *parser,
                         beast::bind_front_handler(&PictureSession::OnRead, shared_from_this()));
    }

    void OnRead(beast::error_code ec, std::size_t) {
        if (ec == http::error::body_limit) return TooLarge();  // a chunked body that grew too large
        if (ec) return Log(ec, "read");
        const auto& request = parser->get();
        HttpRequest asked{std::string(request.method_string()), std::string(request.target()),
                          std::string(request[http::field::content_type]), std::move(parser->get().body())};
        server.OnGame([self = shared_from_this(), asked = std::move(asked)]() mutable {
            self->server.game.OnHttp(std::move(asked), [self](HttpResponse answer) {
                net::post(self->stream.get_executor(),
                          [self, answer = std::move(answer)]() mutable { self->Respond(std::move(answer)); });
            });
        });
    }

    void Respond(HttpResponse answer) {
        response = {};
        response.version(version);
        response.result(static_cast<http::status>(answer.status));
        response.set(http::field::server, "vorlo-server");
        response.set(http::field::content_type, answer.contentType);
        response.keep_alive(keepAlive);
        response.body() = std::move(answer.body);
        response.prepare_payload();
        beast::get_lowest_layer(stream).expires_after(kHttpIdleTimeout);
        http::async_write(stream, response,
                          beast::bind_front_handler(&PictureSession::OnWrite, shared_from_this()));
    }

    void OnWrite(beast::error_code ec, std::size_t) {
        if (ec) return Log(ec, "write");
        if (drain) return DrainThenClose(shared_from_this(), stream);
        if (!keepAlive) return Shutdown();
        Read();
    }

    void Shutdown() {
        beast::get_lowest_layer(stream).expires_after(kHandshakeTimeout);
        stream.async_shutdown([self = shared_from_this()](beast::error_code) {});
    }

    void Log(beast::error_code ec, const char* step) {
        if (!Routine(ec)) Platform::Log::Info("Picture connection: {} failed: {}", step, ec.message());
    }

    beast::ssl_stream<beast::tcp_stream> stream;
    ServerContext& server;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    http::response<http::string_body> response;
    http::response<http::empty_body> continueResponse;
    bool keepAlive = false;
    bool drain = false;
    unsigned version = 11;
};

}  // namespace

struct NetworkServer::Impl : ServerContext {
    using ServerContext::ServerContext;

    tcp::acceptor gameAcceptor{*ios.front()};
    tcp::acceptor imageAcceptor{*ios.front()};
    net::signal_set signals{*ios.front(), SIGINT, SIGTERM};
    net::signal_set reportSignal{*ios.front()};
    void AwaitReportSignal();
    net::steady_timer ticker{gameStrand};
    // Keeps the game thread running while it has nothing to do.
    net::executor_work_guard<net::io_context::executor_type> gameWork{gameIo.get_executor()};

    void Tick();
    std::atomic<ConnectionId> nextConnection{1};

    // With stage times: a timer on each I/O thread, due every millisecond, times how late it runs.
    std::vector<std::unique_ptr<net::steady_timer>> lagProbes;
    void ProbeLag(net::steady_timer& probe);

    void Bind(tcp::acceptor& acceptor, std::uint16_t port);
    void AcceptGame();
    void AcceptImage();
};

void NetworkServer::Impl::Tick() {
    ticker.expires_after(kTickInterval);
    ticker.async_wait([this](beast::error_code ec) {
        if (ec) return;
        inTurn = true;
        try {
            game.OnTick();
        } catch (const std::exception& failure) {
            Platform::Log::Error("Game tick failed: {}", failure.what());
        }
        DeliverStaged();
        Tick();
    });
}

void NetworkServer::Impl::ProbeLag(net::steady_timer& probe) {
    probe.expires_after(1ms);
    probe.async_wait([this, &probe](beast::error_code ec) {
        if (ec) return;
        stages->Add(StageTimes::Stage::IoLag, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                  std::chrono::steady_clock::now() - probe.expiry())
                                                  .count());
        ProbeLag(probe);
    });
}

void NetworkServer::Impl::AwaitReportSignal() {
    reportSignal.async_wait([this](beast::error_code ec, int) {
        if (ec) return;
        Platform::Log::Info("{}", stages->TakeReport());
        AwaitReportSignal();
    });
}

void NetworkServer::Impl::Bind(tcp::acceptor& acceptor, std::uint16_t port) {
    const tcp::endpoint endpoint(net::ip::make_address_v4("127.0.0.1"), port);
    beast::error_code ec;
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec)
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + ec.message());
}

void NetworkServer::Impl::AcceptGame() {
    gameAcceptor.async_accept(net::make_strand(NextIo()), [this](beast::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted) return;
        if (ec) {
            Platform::Log::Warning("Accepting a game connection failed: {}", ec.message());
        } else {
            // Replies are small frames that must leave at once, not wait for more to send.
            beast::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            std::make_shared<GameSession>(std::move(socket), *this, nextConnection++)->Start();
        }
        AcceptGame();
    });
}

void NetworkServer::Impl::AcceptImage() {
    imageAcceptor.async_accept(net::make_strand(NextIo()), [this](beast::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted) return;
        if (ec) {
            Platform::Log::Warning("Accepting a picture connection failed: {}", ec.message());
        } else {
            // A picture is one response; without this its last segment waits for the client's
            // delayed acknowledgement of the one before.
            beast::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            std::make_shared<PictureSession>(std::move(socket), *this)->Start();
        }
        AcceptImage();
    });
}

NetworkServer::NetworkServer(Options options, GameEvents& game)
    : impl(std::make_unique<Impl>(std::move(options), game)) {}

NetworkServer::~NetworkServer() = default;

void NetworkServer::Listen() {
    try {
        impl->tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                              ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 |
                              ssl::context::single_dh_use);
        impl->tls.use_certificate_chain_file(impl->options.certificateFile);
        impl->tls.use_private_key_file(impl->options.keyFile, ssl::context::pem);
    } catch (const boost::system::system_error& failure) {
        throw std::runtime_error(std::string("cannot load the server certificate: ") + failure.what());
    }
    impl->Bind(impl->gameAcceptor, impl->options.gamePort);
    impl->Bind(impl->imageAcceptor, impl->options.imagePort);
    impl->AcceptGame();
    impl->AcceptImage();
    net::post(impl->gameStrand, [impl = impl.get()] { impl->Tick(); });
}

std::uint16_t NetworkServer::GamePort() const {
    return impl->gameAcceptor.local_endpoint().port();
}

std::uint16_t NetworkServer::ImagePort() const {
    return impl->imageAcceptor.local_endpoint().port();
}

void NetworkServer::Run() {
    impl->signals.async_wait([this](beast::error_code ec, int signal) {
        if (ec) return;
        Platform::Log::Info("Signal {} received; stopping", signal);
        Stop();
    });
    if (impl->stages) {
        impl->reportSignal.add(SIGUSR1);
        impl->AwaitReportSignal();
        for (auto& io : impl->ios)
            impl->ProbeLag(*impl->lagProbes.emplace_back(std::make_unique<net::steady_timer>(*io)));
    }
    auto serve = [](net::io_context& io) {
        for (;;) {
            try {
                io.run();
                return;
            } catch (const std::exception& failure) {
                Platform::Log::Error("I/O thread caught: {}", failure.what());
            }
        }
    };
    std::thread game([this] {
        for (;;) {
            try {
                impl->gameIo.run();
                return;
            } catch (const std::exception& failure) {
                Platform::Log::Error("Game thread caught: {}", failure.what());
            }
        }
    });
    std::vector<std::thread> pool;
    for (std::size_t i = 1; i < impl->ios.size(); ++i) pool.emplace_back(serve, std::ref(*impl->ios[i]));
    serve(*impl->ios.front());
    for (auto& thread : pool) thread.join();
    impl->gameIo.stop();
    game.join();
}

void NetworkServer::Stop() {
    for (auto& io : impl->ios) io->stop();
}

void NetworkServer::Post(std::function<void()> task) {
    impl->OnGame(std::move(task));
}

}  // namespace Server
