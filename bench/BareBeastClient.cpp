/*
 * Opens TCP, TLS and WebSocket layers in turn in the constructor, then swaps one message per call,
 * every step blocking the caller.
 */
#include "BareBeastClient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace Bench {

namespace asio = boost::asio;
namespace beast = boost::beast;

struct BareBeastClient::Impl {
    // Declaration order matters: ws is built from io and tls, so it must be constructed after them
    // and destroyed before them.
    asio::io_context io;
    asio::ssl::context tls{asio::ssl::context::tlsv12_client};
    beast::websocket::stream<beast::ssl_stream<beast::tcp_stream>> ws{io, tls};
};

BareBeastClient::BareBeastClient(const std::string& host, int port, const std::string& caFile)
    : impl(std::make_unique<Impl>()) {
    impl->tls.load_verify_file(caFile);
    impl->tls.set_verify_mode(asio::ssl::verify_peer);
    auto& ws = impl->ws;
    // An SSL object copies the context's verify mode when created, and ws already existed when the
    // context's was set, so the stream needs its own.
    ws.next_layer().set_verify_mode(asio::ssl::verify_peer);
    ws.next_layer().set_verify_callback(asio::ssl::host_name_verification(host));
    // The server name goes out in the ClientHello, so it must be set before the TLS handshake.
    SSL_set_tlsext_host_name(ws.next_layer().native_handle(), host.c_str());
    asio::ip::tcp::resolver resolver(impl->io);
    beast::get_lowest_layer(ws).connect(resolver.resolve(host, std::to_string(port)));
    beast::get_lowest_layer(ws).socket().set_option(asio::ip::tcp::no_delay(true));
    ws.next_layer().handshake(asio::ssl::stream_base::client);
    ws.handshake(host, "/");
    ws.text(true);
}

BareBeastClient::~BareBeastClient() {
    // With an error code, a failed close doesn't throw out of the destructor.
    beast::error_code ignored;
    impl->ws.close(beast::websocket::close_code::normal, ignored);
}

std::string BareBeastClient::RoundTrip(const std::string& frame) {
    impl->ws.write(asio::buffer(frame));
    beast::flat_buffer buffer;
    impl->ws.read(buffer);
    return beast::buffers_to_string(buffer.data());
}

}  // namespace Bench
