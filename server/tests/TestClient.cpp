// TestClient: Beast over OpenSSL on one I/O thread; frames arrive in an inbox the test waits on.
#include "TestClient.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ServerTesting {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

struct ClientPool::Impl {
    struct Thread {
        net::io_context io{1};
        net::executor_work_guard<net::io_context::executor_type> work{io.get_executor()};
        std::thread thread;
    };
    std::vector<std::unique_ptr<Thread>> threads;
    std::atomic<std::size_t> next{0};

    // Posts a timestamped handler to every thread each millisecond and keeps how late it ran.
    std::thread prober;
    std::atomic<bool> stopping{false};
    std::mutex lagLock;
    std::vector<double> lags;

    net::io_context& Next() { return threads[next++ % threads.size()]->io; }

    void Probe() {
        using Clock = std::chrono::steady_clock;
        auto due = Clock::now();
        while (!stopping) {
            due += std::chrono::milliseconds(1);
            std::this_thread::sleep_until(due);
            for (auto& thread : threads)
                net::post(thread->io, [this, posted = Clock::now()] {
                    const std::chrono::duration<double, std::milli> late = Clock::now() - posted;
                    std::lock_guard guard(lagLock);
                    lags.push_back(late.count());
                });
        }
    }
};

ClientPool::ClientPool(int threads) : impl(std::make_unique<Impl>()) {
    for (int i = 0; i < std::max(1, threads); ++i) {
        auto& thread = *impl->threads.emplace_back(std::make_unique<Impl::Thread>());
        thread.thread = std::thread([&io = thread.io] { io.run(); });
    }
    impl->prober = std::thread([this] { impl->Probe(); });
}

ClientPool::~ClientPool() {
    impl->stopping = true;
    impl->prober.join();
    for (auto& thread : impl->threads) {
        thread->work.reset();
        thread->io.stop();
        thread->thread.join();
    }
}

std::vector<double> ClientPool::TakeLags() {
    std::lock_guard guard(impl->lagLock);
    return std::exchange(impl->lags, {});
}

struct TestClient::Impl {
    // Its own context, unless the client runs on a pool's.
    std::unique_ptr<net::io_context> ownIo;
    net::io_context& io;
    ssl::context tls{ssl::context::tlsv12_client};
    websocket::stream<beast::ssl_stream<beast::tcp_stream>> ws{net::make_strand(io), tls};
    net::steady_timer timer{ws.get_executor()};
    beast::flat_buffer buffer;
    // Frames waiting for the write in progress, each with what to run once it is written. On the
    // connection's strand, as are the two below.
    struct Outbound {
        std::string text;
        std::function<void()> written;
    };
    std::deque<Outbound> outbox;
    bool writing = false;
    FrameHandler onFrame;  // when set, frames go here instead of the inbox
    std::thread thread;

    explicit Impl(ClientPool* pool)
        : ownIo(pool ? nullptr : std::make_unique<net::io_context>()),
          io(pool ? pool->impl->Next() : *ownIo) {}

    mutable std::mutex lock;  // guards everything below
    std::condition_variable changed;
    // A frame that came in, with the reply id read from it once a ReplyTo has looked at it.
    struct Inbound {
        std::string text;
        std::optional<std::int64_t> id;
        std::chrono::steady_clock::time_point at;  // when its read finished
    };
    std::chrono::steady_clock::time_point sentAt;  // when the last frame's write started
    std::chrono::duration<double, std::milli> lastRoundTrip{0};
    std::deque<Inbound> inbox;
    bool connected = false;
    bool closed = false;
    std::string failure;
    int closeCode = 0;

    void Fail(const std::string& step, beast::error_code ec) {
        std::lock_guard guard(lock);
        if (!connected) failure = step + ": " + ec.message();
        closed = true;
        closeCode = ws.reason().code;
        changed.notify_all();
    }

    void Read() {
        ws.async_read(buffer, [this](beast::error_code ec, std::size_t) {
            if (ec) return Fail("read", ec);
            Inbound frame{beast::buffers_to_string(buffer.data()), std::nullopt,
                          std::chrono::steady_clock::now()};
            if (onFrame) {
                buffer.consume(buffer.size());
                onFrame(std::move(frame.text), frame.at);
                return Read();
            }
            {
                std::lock_guard guard(lock);
                inbox.push_back(std::move(frame));
            }
            // Woken outside the lock: the woken thread does not stop at once on the lock held here.
            changed.notify_all();
            buffer.consume(buffer.size());
            Read();
        });
    }

    // On the strand: writes the next queued frame unless one is being written; a WebSocket stream
    // takes one write at a time.
    void WriteNext() {
        if (writing || outbox.empty()) return;
        writing = true;
        {
            std::lock_guard guard(lock);
            sentAt = std::chrono::steady_clock::now();
        }
        ws.text(true);
        // A deque keeps its front where it is while more frames are queued behind it.
        ws.async_write(net::buffer(outbox.front().text), [this](beast::error_code, std::size_t) {
            auto written = std::move(outbox.front().written);
            outbox.pop_front();
            writing = false;
            if (written) written();
            WriteNext();
        });
    }

    void Connect(int port, const std::string& host) {
        beast::get_lowest_layer(ws).expires_after(std::chrono::seconds(10));
        const tcp::endpoint endpoint(net::ip::make_address_v4("127.0.0.1"),
                                     static_cast<unsigned short>(port));
        beast::get_lowest_layer(ws).async_connect(endpoint, [this, host, port](beast::error_code ec) {
            if (ec) return Fail("connect", ec);
            // Small frames go out at once, as the game's own connection sends them.
            beast::error_code ignored;
            beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true), ignored);
            ws.next_layer().async_handshake(
                ssl::stream_base::client, [this, host, port](beast::error_code ec) {
                    if (ec) return Fail("TLS handshake", ec);
                    beast::get_lowest_layer(ws).expires_never();
                    ws.async_handshake(host + ":" + std::to_string(port), "/", [this](beast::error_code ec) {
                        if (ec) return Fail("WebSocket handshake", ec);
                        {
                            std::lock_guard guard(lock);
                            connected = true;
                            changed.notify_all();
                        }
                        Read();
                    });
                });
        });
    }
};

TestClient::TestClient(int port, const std::string& caFile, const std::string& host, ClientPool* pool)
    : impl(std::make_unique<Impl>(pool)) {
    // The stream's SSL object exists already, so verification is switched on for it, not the context.
    impl->tls.load_verify_file(caFile);
    impl->ws.next_layer().set_verify_mode(ssl::verify_peer);
    impl->ws.next_layer().set_verify_callback(ssl::host_name_verification(host));
    SSL_set_tlsext_host_name(impl->ws.next_layer().native_handle(), host.c_str());
    impl->Connect(port, host);
    if (impl->ownIo) impl->thread = std::thread([this] { impl->io.run(); });
    std::unique_lock guard(impl->lock);
    impl->changed.wait_for(guard, 15s, [&] { return impl->connected || impl->closed; });
}

TestClient::~TestClient() {
    if (impl->ownIo) {
        impl->io.stop();
        impl->thread.join();
        return;
    }
    // On a shared pool: close the socket on the connection's strand, wait until its pending
    // operations have ended, then let one more handler through the strand so none still runs.
    net::post(impl->ws.get_executor(), [this] {
        beast::error_code ignored;
        impl->timer.cancel();
        beast::get_lowest_layer(impl->ws).socket().close(ignored);
    });
    {
        std::unique_lock guard(impl->lock);
        impl->changed.wait_for(guard, 10s, [&] { return impl->closed; });
    }
    std::promise<void> drained;
    net::post(impl->ws.get_executor(), [&drained] { drained.set_value(); });
    drained.get_future().wait_for(10s);
}

bool TestClient::Connected() const {
    std::lock_guard guard(impl->lock);
    return impl->connected;
}

std::string TestClient::Failure() const {
    std::lock_guard guard(impl->lock);
    return impl->failure;
}

void TestClient::SendText(const std::string& frame) {
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    net::post(impl->ws.get_executor(), [this, frame, done] {
        impl->outbox.push_back({frame, [done] { done->set_value(); }});
        impl->WriteNext();
    });
    finished.wait_for(10s);
}

void TestClient::HandleFrames(FrameHandler handler) {
    Post([this, handler = std::move(handler)]() mutable {
        std::deque<Impl::Inbound> waiting;
        {
            std::lock_guard guard(impl->lock);
            waiting.swap(impl->inbox);
        }
        impl->onFrame = std::move(handler);
        for (auto& frame : waiting) impl->onFrame(std::move(frame.text), frame.at);
    });
}

void TestClient::Post(std::function<void()> task) { net::post(impl->ws.get_executor(), std::move(task)); }

void TestClient::After(std::chrono::milliseconds delay, std::function<void()> task) {
    Post([this, delay, task = std::move(task)]() mutable {
        impl->timer.expires_after(delay);
        impl->timer.async_wait([task = std::move(task)](beast::error_code ec) {
            if (!ec) task();
        });
    });
}

void TestClient::Write(std::string frame) {
    impl->outbox.push_back({std::move(frame), {}});
    impl->WriteNext();
}

std::chrono::steady_clock::time_point TestClient::LastWriteStarted() const {
    std::lock_guard guard(impl->lock);
    return impl->sentAt;
}

std::optional<std::string> TestClient::Next(std::chrono::milliseconds timeout) {
    std::unique_lock guard(impl->lock);
    if (!impl->changed.wait_for(guard, timeout, [&] { return !impl->inbox.empty(); })) return std::nullopt;
    std::string frame = std::move(impl->inbox.front().text);
    impl->inbox.pop_front();
    return frame;
}

Json TestClient::Request(const std::string& type, const Json& data, std::chrono::milliseconds timeout) {
    const std::int64_t id = nextId++;
    Json envelope = {{"id", id}, {"type", type}};
    if (!data.is_null()) envelope["data"] = data;
    SendText(envelope.dump());
    return ReplyTo(id, timeout);
}

Json TestClient::ReplyTo(std::int64_t id, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool late = false;
    std::unique_lock guard(impl->lock);
    // Each frame is parsed outside the lock, so the connection's I/O thread (which may serve many
    // connections) never waits for it. Only the waiting thread removes frames and the I/O thread only
    // appends, which leaves a frame where it is meanwhile.
    for (;;) {
        Impl::Inbound* candidate = nullptr;
        for (auto& frame : impl->inbox)
            if (!frame.id || *frame.id == id) {
                candidate = &frame;
                break;
            }
        if (candidate) {
            guard.unlock();
            Json parsed = Json::parse(candidate->text, nullptr, false);
            const std::int64_t frameId = parsed.is_object() ? parsed.value("id", std::int64_t{-2}) : -2;
            guard.lock();
            candidate->id = frameId;
            if (frameId != id) continue;
            impl->lastRoundTrip = candidate->at - impl->sentAt;
            for (auto frame = impl->inbox.begin(); frame != impl->inbox.end(); ++frame)
                if (&*frame == candidate) {
                    impl->inbox.erase(frame);
                    break;
                }
            return parsed;
        }
        if (impl->closed || late) return {};
        // Past the deadline, what came with it is still looked at once.
        late = impl->changed.wait_until(guard, deadline) == std::cv_status::timeout;
    }
}

double TestClient::LastRoundTripMs() const {
    std::lock_guard guard(impl->lock);
    return impl->lastRoundTrip.count();
}

bool TestClient::WaitClosed(std::chrono::milliseconds timeout) {
    std::unique_lock guard(impl->lock);
    return impl->changed.wait_for(guard, timeout, [&] { return impl->closed; });
}

int TestClient::CloseCode() const {
    std::lock_guard guard(impl->lock);
    return impl->closeCode;
}

}  // namespace ServerTesting
