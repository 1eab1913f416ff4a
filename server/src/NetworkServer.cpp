// NetworkServer: listeners, TLS WebSocket sessions and HTTPS picture sessions on Beast.
//
// Threading: every socket has a strand of its own on the shared I/O context; the game logic runs on
// a thread of its own (its own context), so it never waits behind TLS work in the I/O pool. Sessions
// post frames and events to the game thread; the game thread posts sends back to a session's strand
// through a Peer that holds the session only weakly.
#include "NetworkServer.h"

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
// How often the game logic's timed steps are run.
constexpr auto kTickInterval = 5ms;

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

// What every session shares: the I/O context, the TLS context, the game strand and the game logic.
struct ServerContext {
    NetworkServer::Options options;
    GameEvents& game;
    net::io_context io;
    // The game logic: one thread runs this context, so its handlers run one after the other.
    net::io_context gameIo{1};
    net::strand<net::io_context::executor_type> gameStrand{net::make_strand(gameIo)};
    ssl::context tls{ssl::context::tls_server};

    ServerContext(NetworkServer::Options options, GameEvents& game)
        : options(std::move(options)), game(game) {}

    // Runs task on the game strand; a failure is logged and dropped, never thrown into an I/O thread.
    template <typename Task>
    void OnGame(Task&& task) {
        net::post(gameStrand, [task = std::forward<Task>(task)]() mutable {
            try {
                task();
            } catch (const std::exception& failure) {
                Platform::Log::Error("Game event failed: {}", failure.what());
            }
        });
    }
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

    // Both may be called from any thread.
    void Send(std::string frame) {
        net::post(ws.get_executor(), [self = shared_from_this(), frame = std::move(frame)]() mutable {
            self->Queue(std::move(frame));
        });
    }
    void Close() {
        net::post(ws.get_executor(), [self = shared_from_this()] {
            self->closeWhenDrained = true;
            if (self->queue.empty()) self->StartClose();
        });
    }

  private:
    void OnStart() {
        beast::get_lowest_layer(ws).expires_after(kHandshakeTimeout);
        ws.next_layer().async_handshake(ssl::stream_base::server,
                                        beast::bind_front_handler(&GameSession::OnTls, shared_from_this()));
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
        http::async_read(ws.next_layer(), buffer, *upgrade,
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
        http::async_write(ws.next_layer(), refusal,
                          [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec) return self->Finish(ec, "refusal");
                              DrainThenClose(self, self->ws.next_layer());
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

    void Queue(std::string frame) {
        if (closing || finished) return;
        if (queue.size() >= kMaxQueuedFrames) {
            Platform::Log::Warning("Connection {} stopped reading; dropping it", id);
            beast::get_lowest_layer(ws).socket().close();
            return;
        }
        queue.push_back(std::move(frame));
        if (queue.size() == 1) Write();
    }

    void Write() {
        ws.text(true);
        ws.async_write(net::buffer(queue.front()),
                       beast::bind_front_handler(&GameSession::OnWrite, shared_from_this()));
    }

    void OnWrite(beast::error_code ec, std::size_t) {
        if (ec) return Finish(ec, "write");
        queue.pop_front();
        if (closing) return;  // what waits is dropped
        if (!queue.empty()) return Write();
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
        queue.clear();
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
    websocket::stream<beast::ssl_stream<beast::tcp_stream>> ws;
    ServerContext& server;
    const ConnectionId id;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::empty_body>> upgrade;
    http::response<http::string_body> refusal;
    std::deque<std::string> queue;
    bool opened = false;
    bool closing = false;
    bool closeWhenDrained = false;
    bool finished = false;
};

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

    tcp::acceptor gameAcceptor{io};
    tcp::acceptor imageAcceptor{io};
    net::signal_set signals{io, SIGINT, SIGTERM};
    net::steady_timer ticker{gameStrand};
    // Keeps the game thread running while it has nothing to do.
    net::executor_work_guard<net::io_context::executor_type> gameWork{gameIo.get_executor()};

    void Tick();
    std::atomic<ConnectionId> nextConnection{1};

    void Bind(tcp::acceptor& acceptor, std::uint16_t port);
    void AcceptGame();
    void AcceptImage();
};

void NetworkServer::Impl::Tick() {
    ticker.expires_after(kTickInterval);
    ticker.async_wait([this](beast::error_code ec) {
        if (ec) return;
        try {
            game.OnTick();
        } catch (const std::exception& failure) {
            Platform::Log::Error("Game tick failed: {}", failure.what());
        }
        Tick();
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
    gameAcceptor.async_accept(net::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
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
    imageAcceptor.async_accept(net::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted) return;
        if (ec) {
            Platform::Log::Warning("Accepting a picture connection failed: {}", ec.message());
        } else {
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
    auto serve = [this] {
        for (;;) {
            try {
                impl->io.run();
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
    for (int i = 1; i < impl->options.threads; ++i) pool.emplace_back(serve);
    serve();
    for (auto& thread : pool) thread.join();
    impl->gameIo.stop();
    game.join();
}

void NetworkServer::Stop() {
    impl->io.stop();
}

void NetworkServer::Post(std::function<void()> task) {
    impl->OnGame(std::move(task));
}

}  // namespace Server
