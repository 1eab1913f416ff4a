// BeastWebSocketClient: one TLS WebSocket session on Beast, run by its own I/O thread. This is the only
// file of the client that includes Beast or Asio.
//
// Threading: the session's state belongs to its I/O thread. Open, Close and Send come from any thread
// and only post work to it (Close and Send hold the session weakly, so a finished session is not kept
// alive by work nobody will run). The thread holds the session while it runs and lets go when the
// io_context runs out of work, so closing never has to wait for it. At process exit the live threads
// are stopped before OpenSSL's own exit handler frees what they use.
#include "platform/net/BeastWebSocketClient.h"

#include "platform/core/Log.h"
#include "platform/core/SpinWait.h"
#include "platform/net/CertificateNames.h"
#include "platform/net/TrustStore.h"
#include "platform/net/WebSocketUri.h"

#include <openssl/crypto.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace Platform {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;
using Stream = websocket::stream<ssl::stream<beast::tcp_stream>>;
using Clock = std::chrono::steady_clock;

// How long the I/O thread polls after a frame went out or came in, before it sleeps: the answer to a
// request, or the next request after a reply, usually follows within it.
constexpr std::chrono::microseconds TrafficPoll{200};

// The chain is OpenSSL's to verify; on top, the leaf certificate must name the host we dialled. A
// mismatch is recorded as OpenSSL's own verify error, so the failure names its reason.
class VerifyHost {
  public:
    VerifyHost(std::string host, bool isAddress) : host(std::move(host)), isAddress(isAddress) {}

    bool operator()(bool preverified, ssl::verify_context& context) {
        if (!preverified) return false;
        X509_STORE_CTX* store = context.native_handle();
        if (X509_STORE_CTX_get_error_depth(store) > 0) return true;  // only the leaf names the server
        if (CertificateNames::Match(X509_STORE_CTX_get_current_cert(store), host, isAddress)) return true;
        X509_STORE_CTX_set_error(store,
                                 isAddress ? X509_V_ERR_IP_ADDRESS_MISMATCH : X509_V_ERR_HOSTNAME_MISMATCH);
        return false;
    }

  private:
    std::string host;
    bool isAddress;
};

// Every running I/O thread, by ticket. Its exit hook is registered after OpenSSL's (a session has made
// its TLS context by then), and exit hooks run in reverse order, so it stops the threads first.
class IoThreads {
  public:
    static IoThreads& Instance() {
        static auto* threads = new IoThreads();  // used during exit: never destroyed
        return *threads;
    }

    // A ticket for a thread about to run `io`, or nothing once the process is exiting.
    std::optional<int> Enter(std::weak_ptr<asio::io_context> io) {
        std::call_once(hookOnce, [] { std::atexit([] { Instance().StopAll(); }); });
        std::lock_guard guard(lock);
        if (exiting) return std::nullopt;
        running.emplace(nextTicket, std::move(io));
        return nextTicket++;
    }

    void Leave(int ticket) {
        std::lock_guard guard(lock);
        running.erase(ticket);
        idle.notify_all();
    }

  private:
    void StopAll() {
        std::unique_lock guard(lock);
        exiting = true;
        for (auto& [ticket, weak] : running)
            if (auto io = weak.lock()) io->stop();
        // Bounded: a thread stuck in a name lookup must not hold the process up for long.
        idle.wait_for(guard, std::chrono::seconds(2), [&] { return running.empty(); });
    }

    std::once_flag hookOnce;
    std::mutex lock;  // guards everything below
    std::condition_variable idle;
    std::map<int, std::weak_ptr<asio::io_context>> running;
    int nextTicket = 1;
    bool exiting = false;
};

}  // namespace

struct BeastWebSocketClient::Session : std::enable_shared_from_this<Session> {
    Session(std::string uriText, WebSocketEvents events, Options options)
        : uriText(std::move(uriText)), events(std::move(events)), options(std::move(options)) {}

    // Read and written from any thread.
    std::atomic<bool> started{false};
    std::atomic<bool> closing{false};
    std::atomic<bool> open{false};
    std::atomic<bool> handshaken{false};

    // Fixed at creation.
    const std::string uriText;
    const WebSocketEvents events;
    const Options options;

    // The I/O thread's own.
    asio::io_context io{1};
    ssl::context tls{ssl::context::tlsv12_client};
    tcp::resolver resolver{io};
    asio::steady_timer deadline{io};
    std::optional<Stream> ws;
    WebSocketUri uri;
    beast::flat_buffer buffer;
    std::deque<std::string> outbox;  // the front is in flight while writing
    bool writing = false;
    bool failed = false;
    // Until then the thread polls instead of sleeping: more traffic is expected soon.
    Clock::time_point pollUntil{};
    SpinWait spin;

    void Run() {
        Start();
        while (true) {
            try {
                RunLoop();
                return;
            } catch (const std::exception& e) {
                Log::Error("WebSocket I/O failed: {}", e.what());
            }
        }
    }

    // io.run(), except that after traffic the thread polls a little before it sleeps: waking a
    // sleeping thread costs a good part of a round trip to a local server.
    void RunLoop() {
        while (io.run_one() > 0) {
            // A look runs what has come in, and that may move pollUntil on.
            const auto look = [this] { return io.poll() > 0 || io.stopped(); };
            while (!io.stopped() && spin.Until(pollUntil, look)) continue;
        }
    }

    void Start() {
        if (closing) return;
        auto parsed = WebSocketUri::Parse(uriText);
        if (!parsed) return Fail("Unusable server address", uriText);
        uri = std::move(*parsed);

        ErrorCode ec;
        // Whatever the system's OpenSSL configuration says: no short keys, no SHA-1 signatures.
        SSL_CTX_set_security_level(tls.native_handle(), CertificateNames::SecurityLevel);
        tls.set_verify_mode(ssl::verify_peer, ec);
        // The system's certificates and the extra CA file, parsed once for every connection.
        if (!TrustStore::Use(tls.native_handle(), options.caFile))
            return Fail("Could not set up the trusted certificates", "");

        ws.emplace(io, tls);
        auto& tlsStream = ws->next_layer();
        // Server name indication carries host names only, never IP literals.
        if (!uri.hostIsAddress && SSL_set_tlsext_host_name(tlsStream.native_handle(), uri.host.c_str()) != 1)
            return Fail("Could not set the TLS server name", uri.host);
        tlsStream.set_verify_callback(VerifyHost(uri.host, uri.hostIsAddress), ec);
        if (ec) return Fail("Could not set up certificate verification", ec.message());

        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = options.connectTimeout;
        timeouts.idle_timeout = websocket::stream_base::none();
        timeouts.keep_alive_pings = false;  // the server link runs its own heartbeat
        ws->set_option(timeouts);

        deadline.expires_after(options.connectTimeout);
        deadline.async_wait([self = shared_from_this()](ErrorCode error) {
            if (!error) self->OnDeadline();
        });
        resolver.async_resolve(
            uri.host, uri.port,
            [self = shared_from_this()](ErrorCode error, tcp::resolver::results_type results) {
                self->OnResolve(error, results);
            });
    }

    void OnResolve(ErrorCode ec, const tcp::resolver::results_type& results) {
        if (closing) return;
        if (ec) return Fail("Could not resolve " + uri.host, ec.message());
        beast::get_lowest_layer(*ws).async_connect(
            results,
            [self = shared_from_this()](ErrorCode error, const tcp::endpoint&) { self->OnConnect(error); });
    }

    void OnConnect(ErrorCode ec) {
        if (closing) return;
        if (ec) return Fail("Could not connect to " + uri.HostHeader(), ec.message());
        // Requests are small frames that must leave at once, not wait for more to send.
        ErrorCode ignored;
        beast::get_lowest_layer(*ws).socket().set_option(tcp::no_delay(true), ignored);
        ws->next_layer().async_handshake(
            ssl::stream_base::client,
            [self = shared_from_this()](ErrorCode error) { self->OnTlsHandshake(error); });
    }

    void OnTlsHandshake(ErrorCode ec) {
        if (closing) return;
        if (ec) {
            const long verify = SSL_get_verify_result(ws->next_layer().native_handle());
            const std::string inner =
                verify != X509_V_OK ? X509_verify_cert_error_string(verify) : ec.message();
            return Fail("TLS handshake with " + uri.HostHeader() + " failed: " + ec.message(), inner);
        }
        ws->async_handshake(uri.HostHeader(), uri.target,
                            [self = shared_from_this()](ErrorCode error) { self->OnHandshake(error); });
    }

    void OnHandshake(ErrorCode ec) {
        if (closing) return;
        if (ec) return Fail("WebSocket handshake with " + uri.HostHeader() + " failed", ec.message());
        deadline.cancel();
        ws->text(true);
        handshaken = true;
        open = true;
        Deliver([&] {
            if (events.onOpen) events.onOpen();
        });
        if (closing) return;
        DoRead();
        if (!outbox.empty() && !writing) DoWrite();
    }

    void OnDeadline() {
        if (handshaken || closing || failed) return;
        Fail("Connection to " + uri.HostHeader() + " timed out",
             "no answer within " + std::to_string(options.connectTimeout.count()) + " ms");
    }

    void DoRead() {
        ws->async_read(buffer, [self = shared_from_this()](ErrorCode error, std::size_t bytes) {
            self->OnRead(error, bytes);
        });
    }

    void OnRead(ErrorCode ec, std::size_t bytes) {
        pollUntil = {};
        if (closing || failed) return;
        if (ec == websocket::error::closed) {
            failed = true;
            open = false;
            Teardown();
            Deliver([&] {
                if (events.onClose) events.onClose();
            });
            return;
        }
        if (ec) return Fail("Connection to " + uri.HostHeader() + " lost", ec.message());
        if (ws->got_text()) {
            const std::string text = beast::buffers_to_string(buffer.data());
            buffer.consume(buffer.size());
            Deliver([&] {
                if (events.onMessage) events.onMessage(text);
            });
            pollUntil = Clock::now() + TrafficPoll;
        } else {
            buffer.consume(buffer.size());
            Log::Warning("Ignored a binary frame of {} bytes from the server", bytes);
        }
        if (!closing) DoRead();
    }

    void Queue(std::string text) {
        if (closing || failed) return;
        outbox.push_back(std::move(text));
        if (handshaken && !writing) DoWrite();
    }

    void DoWrite() {
        writing = true;
        ws->async_write(asio::buffer(outbox.front()),
                        [self = shared_from_this()](ErrorCode error, std::size_t) { self->OnWrite(error); });
    }

    void OnWrite(ErrorCode ec) {
        writing = false;
        if (closing || failed) return;
        if (ec) return Fail("Sending to " + uri.HostHeader() + " failed", ec.message());
        pollUntil = Clock::now() + TrafficPoll;
        outbox.pop_front();
        if (!outbox.empty()) DoWrite();
    }

    void DoClose() {
        resolver.cancel();
        deadline.cancel();
        if (!ws) return;
        if (handshaken && !failed && ws->is_open()) {
            // A close frame first, bounded by the handshake timeout; then the socket goes.
            ws->async_close(websocket::close_code::normal,
                            [self = shared_from_this()](ErrorCode) { self->Teardown(); });
        } else {
            Teardown();
        }
    }

    void Fail(const std::string& message, const std::string& inner) {
        if (failed) return;
        failed = true;
        open = false;
        Teardown();
        Deliver([&] {
            if (events.onError) events.onError(message, inner);
        });
    }

    void Teardown() {
        resolver.cancel();
        deadline.cancel();
        if (ws) beast::get_lowest_layer(*ws).close();
    }

    // Events stop the moment Close is called; one that throws is logged and dropped.
    template <typename Action>
    void Deliver(Action&& action) {
        if (closing) return;
        try {
            action();
        } catch (const std::exception& e) {
            Log::Error("WebSocket event handler failed: {}", e.what());
        } catch (...) {
            Log::Error("WebSocket event handler failed: unknown exception");
        }
    }
};

BeastWebSocketClient::BeastWebSocketClient(std::string uri, WebSocketEvents events, Options options)
    : session(std::make_shared<Session>(std::move(uri), std::move(events), std::move(options))) {}

BeastWebSocketClient::~BeastWebSocketClient() {
    Close();
}

void BeastWebSocketClient::Open() {
    if (session->closing || session->started.exchange(true)) return;
    auto ticket = IoThreads::Instance().Enter(std::shared_ptr<asio::io_context>(session, &session->io));
    if (!ticket) return;
    try {
        std::thread([self = session, ticket = *ticket]() mutable {
            self->Run();
            // The session's TLS objects and this thread's OpenSSL state go before the exit hook may let
            // OpenSSL clean up; thread-local destructors would come too late for that.
            self.reset();
            OPENSSL_thread_stop();
            IoThreads::Instance().Leave(ticket);
        }).detach();
    } catch (const std::system_error& e) {
        IoThreads::Instance().Leave(*ticket);
        if (session->events.onError)
            session->events.onError("Could not start the connection thread", e.what());
    }
}

void BeastWebSocketClient::Close() {
    if (session->closing.exchange(true)) return;
    session->open = false;
    asio::post(session->io, [weak = std::weak_ptr<Session>(session)] {
        if (auto self = weak.lock()) self->DoClose();
    });
}

void BeastWebSocketClient::Send(std::string text) {
    if (session->closing) return;
    asio::post(session->io, [weak = std::weak_ptr<Session>(session), text = std::move(text)]() mutable {
        if (auto self = weak.lock()) self->Queue(std::move(text));
    });
}

bool BeastWebSocketClient::IsOpen() const {
    return session->open && !session->closing;
}

bool BeastWebSocketClient::IsHandshaken() const {
    return session->handshaken;
}

}  // namespace Platform
