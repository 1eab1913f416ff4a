// The network layer on real sockets, driven by scripted game logic: the frames of one turn of the game
// thread leave in order as one TLS record, a close asked for after them comes after them, and a
// client that stops reading is dropped instead of having its frames pile up.
#include "CertificateAuthority.h"
#include "GameEvents.h"
#include "NetworkServer.h"
#include "TestClient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include <unistd.h>

namespace ServerTesting {
namespace {

namespace net = boost::asio;
namespace ssl = net::ssl;
namespace websocket = boost::beast::websocket;
using tcp = net::ip::tcp;
using Server::ConnectionId;

// "burst SIZE SIZE ...": one turn sends a frame of each size, each starting with its number; then
// a frame "end". "close": one turn sends "bye" and closes. "flood": 4 KiB frames, 20 every tick,
// until a flooded connection closes; then the others get "end COUNT" (the frames each was sent).
// "listen": this connection hears every "relay". "relay TEXT": TEXT back, and "ID:TEXT" to the
// listener (ID the sender's connection).
class ScriptedGame final : public Server::GameEvents {
  public:
    void OnOpen(ConnectionId connection, std::shared_ptr<Server::Peer> peer) override {
        peers[connection] = std::move(peer);
    }
    void OnFrame(ConnectionId connection, std::string_view frame) override {
        auto& peer = peers.at(connection);
        std::istringstream words{std::string(frame)};
        std::string command;
        words >> command;
        if (command == "burst") {
            int number = 0;
            for (std::size_t size = 0; words >> size; ++number) {
                std::string text = std::to_string(number) + ":";
                text.resize(std::max(size, text.size()), 'x');
                peer->Send(std::move(text));
            }
            peer->Send("end");
        } else if (command == "close") {
            peer->Send("bye");
            peer->Close();
        } else if (command == "flood") {
            flooded[connection] = 0;
        } else if (command == "listen") {
            listener = connection;
            peer->Send("listening");
        } else if (command == "relay") {
            std::string text;
            words >> text;
            peer->Send(text);
            if (const auto heard = peers.find(listener); heard != peers.end())
                heard->second->Send(std::to_string(connection) + ":" + text);
        } else if (command == "who") {
            peer->Send(std::to_string(connection));
        }
    }
    void OnClose(ConnectionId connection) override {
        peers.erase(connection);
        if (flooded.erase(connection)) floodOver = true;
        std::lock_guard lock(mutex);
        closed.insert(connection);
        changed.notify_all();
    }
    void OnHttp(Server::HttpRequest, Server::HttpRespond respond) override {
        respond({404, "text/plain", ""});
    }
    void OnTick() override {
        for (auto& [connection, sent] : flooded) {
            auto& peer = peers.at(connection);
            if (floodOver || ++ticks > 20000) {
                peer->Send("end " + std::to_string(sent));
                continue;
            }
            for (int i = 0; i < 20; ++i, ++sent) peer->Send(std::string(4096, 'f'));
        }
        if (floodOver) flooded.clear();
    }

    // The connections closed so far, once count of them have.
    bool WaitClosed(std::size_t count, std::chrono::seconds timeout) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return closed.size() >= count; });
    }

  private:
    // Game thread:
    std::map<ConnectionId, std::shared_ptr<Server::Peer>> peers;
    std::map<ConnectionId, std::size_t> flooded;  // frames sent
    ConnectionId listener = 0;
    bool floodOver = false;
    int ticks = 0;
    std::mutex mutex;
    std::condition_variable changed;
    std::set<ConnectionId> closed;
};

// Passes one connection through to the server and counts the TLS records the server sends.
class RecordCounter {
  public:
    explicit RecordCounter(std::uint16_t serverPort)
        : acceptor(io, {net::ip::make_address_v4("127.0.0.1"), 0}), client(io), upstream(io) {
        thread = std::thread([this, serverPort] {
            boost::system::error_code ec;
            acceptor.accept(client, ec);
            if (!ec) upstream.connect({net::ip::make_address_v4("127.0.0.1"), serverPort}, ec);
            if (ec) return;
            std::thread up([this] { Pump(client, upstream, false); });
            Pump(upstream, client, true);
            up.join();
        });
    }
    ~RecordCounter() {
        boost::system::error_code ignored;
        acceptor.close(ignored);
        client.shutdown(tcp::socket::shutdown_both, ignored);
        upstream.shutdown(tcp::socket::shutdown_both, ignored);
        thread.join();
    }
    std::uint16_t Port() const { return acceptor.local_endpoint().port(); }
    std::size_t Records() {
        std::lock_guard lock(mutex);
        return records;
    }

  private:
    void Pump(tcp::socket& from, tcp::socket& to, bool count) {
        std::vector<std::uint8_t> pending;
        for (;;) {
            std::array<std::uint8_t, 16384> chunk{};
            boost::system::error_code ec;
            const std::size_t read = from.read_some(net::buffer(chunk), ec);
            if (ec) break;
            if (count) {
                pending.insert(pending.end(), chunk.begin(),
                               chunk.begin() + static_cast<std::ptrdiff_t>(read));
                // A record: type, version (2 bytes), length (2 bytes), then its body.
                std::size_t at = 0;
                while (pending.size() - at >= 5) {
                    const std::size_t length = (std::size_t{pending[at + 3]} << 8) | pending[at + 4];
                    if (pending.size() - at < 5 + length) break;
                    at += 5 + length;
                    std::lock_guard lock(mutex);
                    ++records;
                }
                pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(at));
            }
            net::write(to, net::buffer(chunk.data(), read), ec);
            if (ec) break;
        }
        boost::system::error_code ignored;
        to.shutdown(tcp::socket::shutdown_send, ignored);
    }

    net::io_context io;
    tcp::acceptor acceptor;
    tcp::socket client, upstream;
    std::thread thread;
    std::mutex mutex;
    std::size_t records = 0;
};

class NetworkServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("vorlo-network-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        files = Server::CertificateAuthority::Prepare(dir.string(), {"localhost", "127.0.0.1"});
        Server::NetworkServer::Options options;
        options.certificateFile = files.serverCertificate;
        options.keyFile = files.serverKey;
        options.gamePort = 0;
        options.imagePort = 0;
        network = std::make_unique<Server::NetworkServer>(options, game);
        network->Listen();
        runner = std::thread([this] { network->Run(); });
    }
    void TearDown() override {
        network->Stop();
        runner.join();
        network.reset();
        std::filesystem::remove_all(dir);
    }

    ScriptedGame game;
    std::filesystem::path dir;
    Server::CertificateFiles files;
    std::unique_ptr<Server::NetworkServer> network;
    std::thread runner;
};

TEST_F(NetworkServerTest, ATurnsFramesArriveInOrderAsOneRecordAndACloseComesAfterThem) {
    RecordCounter counter(network->GamePort());
    TestClient client(counter.Port(), files.caCertificate);
    ASSERT_TRUE(client.Connected()) << client.Failure();
    // The handshake's records are through once a first exchange is done.
    client.SendText("burst 1");
    ASSERT_EQ(client.Next(), "0:");
    ASSERT_EQ(client.Next(), "end");

    // Nine small frames, as a question's answer makes: one record of TLS.
    const std::size_t before = counter.Records();
    client.SendText("burst 40 300 2 700 12 90 5 64 1000");
    for (int i = 0; i < 9; ++i) {
        const auto frame = client.Next();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->substr(0, frame->find(':')), std::to_string(i));
    }
    EXPECT_EQ(client.Next(), "end");
    EXPECT_EQ(counter.Records() - before, 1u);

    // Frames larger than one write takes, beside small ones: every frame whole and in its place.
    const std::vector<std::size_t> sizes{10, 70 * 1024, 2, 200 * 1024, 3, 40 * 1024, 40 * 1024, 5};
    std::string burst = "burst";
    for (const auto size : sizes) burst += " " + std::to_string(size);
    client.SendText(burst);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const auto frame = client.Next();
        ASSERT_TRUE(frame) << i;
        EXPECT_EQ(frame->size(), sizes[i]) << i;
        EXPECT_EQ(frame->substr(0, frame->find(':')), std::to_string(i));
    }
    EXPECT_EQ(client.Next(), "end");

    client.SendText("close");
    EXPECT_EQ(client.Next(), "bye");
    EXPECT_TRUE(client.WaitClosed(10s));
    EXPECT_EQ(client.CloseCode(), 1000);
}

// Bursts from many connections at once reach the game logic as runs of events that it takes in
// turns of many: every connection still gets its own replies in order, and the listener every push
// each sender caused, in that sender's order.
TEST_F(NetworkServerTest, BurstsFromManyConnectionsKeepEveryReplyAndPushInOrder) {
    TestClient listener(network->GamePort(), files.caCertificate);
    ASSERT_TRUE(listener.Connected()) << listener.Failure();
    listener.SendText("listen");
    ASSERT_EQ(listener.Next(), "listening");

    constexpr int kSenders = 12;
    constexpr int kFrames = 150;
    std::vector<std::unique_ptr<TestClient>> senders;
    std::vector<std::string> ids;
    for (int i = 0; i < kSenders; ++i) {
        senders.push_back(std::make_unique<TestClient>(network->GamePort(), files.caCertificate));
        ASSERT_TRUE(senders.back()->Connected()) << senders.back()->Failure();
        senders.back()->SendText("who");
        const auto id = senders.back()->Next();
        ASSERT_TRUE(id);
        ids.push_back(*id);
    }
    // Every sender writes its whole run without waiting for a reply, all of them at once.
    std::vector<std::thread> writers;
    for (auto& sender : senders)
        writers.emplace_back([&sender] {
            for (int k = 0; k < kFrames; ++k) sender->SendText("relay " + std::to_string(k));
        });
    for (auto& writer : writers) writer.join();

    for (std::size_t i = 0; i < senders.size(); ++i)
        for (int k = 0; k < kFrames; ++k) ASSERT_EQ(senders[i]->Next(), std::to_string(k)) << "sender " << i;
    std::map<std::string, int> nextFrom;
    for (int heard = 0; heard < kSenders * kFrames; ++heard) {
        const auto frame = listener.Next();
        ASSERT_TRUE(frame) << heard;
        const std::string from = frame->substr(0, frame->find(':'));
        ASSERT_EQ(frame->substr(from.size() + 1), std::to_string(nextFrom[from]++)) << "from " << from;
    }
    for (const auto& id : ids) EXPECT_EQ(nextFrom[id], kFrames) << id;
}

TEST_F(NetworkServerTest, AClientThatStopsReadingIsDroppedWhileOneThatReadsGetsEverything) {
    // A client that asks for the flood and then never reads.
    net::io_context io;
    ssl::context tls{ssl::context::tlsv12_client};
    tls.load_verify_file(files.caCertificate);
    websocket::stream<ssl::stream<tcp::socket>> stalled{io, tls};
    stalled.next_layer().set_verify_mode(ssl::verify_peer);
    SSL_set_tlsext_host_name(stalled.next_layer().native_handle(), "localhost");
    stalled.next_layer().next_layer().connect({net::ip::make_address_v4("127.0.0.1"), network->GamePort()});
    stalled.next_layer().handshake(ssl::stream_base::client);
    stalled.handshake("localhost", "/");
    stalled.write(net::buffer(std::string("flood")));

    TestClient reader(network->GamePort(), files.caCertificate);
    ASSERT_TRUE(reader.Connected()) << reader.Failure();
    reader.SendText("flood");
    // Its kernel buffers fill, then its queue: the connection that does not read is dropped, and
    // the one that reads has every frame it was sent until then.
    EXPECT_TRUE(game.WaitClosed(1, 120s));
    std::size_t received = 0;
    for (;;) {
        const auto frame = reader.Next(30s);
        ASSERT_TRUE(frame) << received;
        if (frame->rfind("end ", 0) == 0) {
            EXPECT_EQ(*frame, "end " + std::to_string(received));
            break;
        }
        ASSERT_EQ(frame->size(), 4096u) << received;
        ++received;
    }
    EXPECT_GT(received, 4096u);
    reader.SendText("burst 1");
    EXPECT_EQ(reader.Next(), "0:");
}

}  // namespace
}  // namespace ServerTesting
