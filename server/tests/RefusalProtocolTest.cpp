// Requests no proper client sends, on both ports: each gets its answer (an HTTP status, or the
// close code 1009), never a reset connection that loses it.
#include "ServerLauncher.h"
#include "TestClient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>

#include <gtest/gtest.h>

namespace ServerTesting {
namespace {

namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

// An empty failure means the request went out whole and the server ended the connection itself. A
// send failure leaves received empty; a read failure keeps what had arrived by then.
struct Exchange {
    std::string received;
    std::string failure;  // how sending or reading failed, other than by the server closing its end
};

// Sends bytes over TLS as they are, then reads until the server closes.
Exchange SendRaw(int port, const std::string& caFile, const std::string& bytes) {
    Exchange result;
    net::io_context io;
    ssl::context tls{ssl::context::tlsv12_client};
    // Only this CA file is loaded as a trust root, so the handshake fails unless the server's
    // certificate chains to it.
    tls.load_verify_file(caFile);
    ssl::stream<tcp::socket> stream{io, tls};
    stream.set_verify_mode(ssl::verify_peer);
    // The certificate is checked against the name localhost, although the socket connects to
    // 127.0.0.1. The name sent to the server in the handshake is a separate setting, made on the
    // next line.
    stream.set_verify_callback(ssl::host_name_verification("localhost"));
    SSL_set_tlsext_host_name(stream.native_handle(), "localhost");
    boost::system::error_code ec;
    stream.next_layer().connect({net::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port)},
                                ec);
    if (!ec) stream.handshake(ssl::stream_base::client, ec);
    // The whole request is written before anything is read. A server that drops the connection
    // while a large body is still on its way therefore shows up as a "send:" failure and not as a
    // missing answer.
    if (!ec) net::write(stream, net::buffer(bytes), ec);
    if (ec) {
        result.failure = "send: " + ec.message();
        return result;
    }
    for (;;) {
        char chunk[4096];
        const std::size_t read = stream.read_some(net::buffer(chunk), ec);
        result.received.append(chunk, read);
        if (ec) break;
    }
    // Two endings count as the server closing: eof after a TLS close notice, and stream_truncated
    // when the connection ends without one. Anything else, such as a connection reset, becomes a
    // failure.
    if (ec != net::error::eof && ec != ssl::error::stream_truncated) result.failure = "read: " + ec.message();
    return result;
}

// Each test gets its own server process, since gtest builds a new fixture per test. A failed
// ASSERT in SetUp skips the test body, and the launcher's destructor stops the server.
class RefusalProtocolTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(server.Start()) << "vorlo-server did not start"; }
    ServerLauncher server;
};

TEST_F(RefusalProtocolTest, OversizedAndMalformedRequestsAreAnsweredOnBothPorts) {
    // The padding alone is 16384 bytes, so the request line and the other headers push the total
    // past 16 KiB.
    const std::string bigHeaders =
        "GET / HTTP/1.1\r\nHost: localhost\r\nX-Padding: " + std::string(16 * 1024, 'p') + "\r\n\r\n";
    const std::string malformed = "THIS IS NOT HTTP\r\n\r\n";
    // The blank line that ends the headers is left off so that each case can add one more header
    // before it.
    const std::string upgrade =
        "GET / HTTP/1.1\r\nHost: localhost\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
    // The declared length 3145728 equals the 3 * 1024 * 1024 bytes that follow, so the request is
    // complete and its size is what gets it refused.
    const std::string bigUpload =
        "POST /image/avatar/upload HTTP/1.1\r\nHost: localhost\r\nContent-Type: "
        "multipart/form-data; boundary=b\r\nContent-Length: 3145728\r\n\r\n" +
        std::string(3 * 1024 * 1024, 'x');
    struct Case {
        std::string what;
        int port;
        std::string bytes;
        std::string status;
    };
    const std::vector<Case> cases = {
        {"game port, 16 KiB of headers", server.GamePort(), bigHeaders, "431"},
        {"game port, an upgrade with 16 KiB of headers", server.GamePort(),
         upgrade + "X-Padding: " + std::string(16 * 1024, 'p') + "\r\n\r\n", "431"},
        {"game port, a malformed request line", server.GamePort(), malformed, "400"},
        {"game port, a malformed header", server.GamePort(), upgrade + "no colon here\r\n\r\n", "400"},
        {"picture port, 16 KiB of headers", server.ImagePort(), bigHeaders, "431"},
        {"picture port, a malformed request line", server.ImagePort(), malformed, "400"},
        {"picture port, a body over the limit sent along", server.ImagePort(), bigUpload, "413"},
    };
    for (const Case& c : cases) {
        const Exchange exchange = SendRaw(c.port, server.CaFile(), c.bytes);
        EXPECT_EQ(exchange.failure, "") << c.what;
        // "HTTP/1.1 " is 9 characters and the status 3, hence 12. An empty answer gives an empty
        // substring and a plain mismatch, not an exception.
        EXPECT_EQ(exchange.received.substr(0, 12), "HTTP/1.1 " + c.status) << c.what;
        EXPECT_NE(exchange.received.find("Connection: close"), std::string::npos) << c.what;
    }

    // A proper client is still served.
    TestClient client(server.GamePort(), server.CaFile());
    // This is the same server process that has just refused all the cases above.
    ASSERT_TRUE(client.Connected()) << client.Failure();
    client.SendText("ping");
    EXPECT_EQ(client.Next(), "pong");
}

TEST_F(RefusalProtocolTest, FramesFarOverTheLimitCloseWith1009) {
    // Sizes are 66560 bytes, 1 MiB and 8 MiB. Each needs a new client because the refusal closes
    // the connection.
    for (const std::size_t size : {std::size_t{65 * 1024}, std::size_t{1} << 20, std::size_t{8} << 20}) {
        TestClient client(server.GamePort(), server.CaFile());
        ASSERT_TRUE(client.Connected()) << client.Failure();
        client.SendText(std::string(size, 'a'));
        EXPECT_TRUE(client.WaitClosed(10s)) << size;
        EXPECT_EQ(client.CloseCode(), 1009) << size;
    }
    // A frame just at the limit is read (and refused as not JSON).
    TestClient client(server.GamePort(), server.CaFile());
    // 65536 bytes are accepted as a frame, so the refusal comes as a reply and the connection is
    // not closed. No id can be read from it, hence -1.
    client.SendText(std::string(64 * 1024, 'a'));
    EXPECT_EQ(client.Next(), R"({"id":-1,"error":"request/invalid"})");
}

}  // namespace
}  // namespace ServerTesting
