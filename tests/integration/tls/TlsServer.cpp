// TlsServer: one connection at a time on its own thread, each bounded by socket time-outs.
#include "TlsServer.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace Testing {

namespace {

// The reply is the base64 of the SHA-1 of the client's key joined to the protocol's fixed suffix;
// a client that gets another value drops the connection. The 20-byte digest becomes 28 characters
// and a closing zero byte, so it fits the buffer and can be read as a C string.
std::string WebSocketAccept(const std::string& key) {
    const std::string text = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    unsigned char encoded[64] = {};
    EVP_EncodeBlock(encoded, digest, SHA_DIGEST_LENGTH);
    return reinterpret_cast<const char*>(encoded);
}

// Finds the first match in the exact case of name. An absent header gives an empty string, which
// Serve takes as "no upgrade asked for". When no line end follows, the count is huge and substr
// simply takes the rest.
std::string Header(const std::string& request, const std::string& name) {
    const auto at = request.find(name + ": ");
    if (at == std::string::npos) return "";
    const auto start = at + name.size() + 2;
    return request.substr(start, request.find("\r\n", start) - start);
}

}  // namespace

// Each early return leaves port at 0 and no thread running, a state the destructor can still take
// down.
TlsServer::TlsServer(const Identity& identity) {
    // A client that refuses the certificate hangs up while the server still writes: no SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    context = SSL_CTX_new(TLS_server_method());
    if (!context) return;
    // Anything goes on this side: the clients are the ones under test.
    SSL_CTX_set_security_level(context, 0);
    SSL_CTX_set_cipher_list(context, "DEFAULT:@SECLEVEL=0");
    SSL_CTX_set_min_proto_version(context, identity.minVersion);
    SSL_CTX_set_max_proto_version(context, identity.maxVersion);
    // The security level has to be lowered before this point: loading a short key or a SHA-1 leaf
    // is checked against it. The key must also belong to the leaf.
    if (identity.chain.empty() || SSL_CTX_use_certificate(context, identity.chain.front()) != 1 ||
        SSL_CTX_use_PrivateKey(context, identity.key) != 1)
        return;
    for (std::size_t i = 1; i < identity.chain.size(); ++i)
        SSL_CTX_add1_chain_cert(context, identity.chain[i]);

    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 8) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::pipe(wake) != 0)
        return;
    port = ntohs(address.sin_port);
    // Started last, because Run uses the context, the listener and the pipe from its first pass.
    thread = std::thread([this] { Run(); });
}

TlsServer::~TlsServer() {
    if (thread.joinable()) {
        // One byte in the pipe ends the endless poll in Run. The descriptors and the context are
        // released only after the join, when the thread can no longer use them.
        [[maybe_unused]] auto ignored = ::write(wake[1], "x", 1);
        thread.join();
    }
    for (int fd : {listener, wake[0], wake[1]})
        if (fd >= 0) ::close(fd);
    if (context) SSL_CTX_free(context);
}

void TlsServer::Run() {
    while (true) {
        pollfd fds[2] = {{listener, POLLIN, 0}, {wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        // Looked at before the listener, so a waiting connection does not delay the stop.
        if (fds[1].revents) return;
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        // Three seconds for each blocking read or write: a silent client cannot hold the thread,
        // and with it the destructor's join, forever.
        timeval limit{3, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        Serve(connection);
        ::close(connection);
    }
}

void TlsServer::Serve(int connection) {
    SSL* ssl = SSL_new(context);
    SSL_set_fd(ssl, connection);
    if (SSL_accept(ssl) == 1) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const int got = SSL_read(ssl, buffer, sizeof buffer);
            if (got <= 0) break;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        std::string reply;
        const std::string key = Header(request, "Sec-WebSocket-Key");
        if (!key.empty()) {
            reply =
                "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                "Sec-WebSocket-Accept: " +
                WebSocketAccept(key) + "\r\n\r\n";
        } else if (!request.empty()) {
            reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
        }
        if (!reply.empty()) SSL_write(ssl, reply.data(), static_cast<int>(reply.size()));
        // An open socket stays open until the client closes it: its close frame is answered with ours.
        if (!key.empty() && SSL_read(ssl, buffer, sizeof buffer) > 0) SSL_write(ssl, "\x88\x00", 2);
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    // OpenSSL keeps its error queue per thread, and a refused handshake leaves entries there that
    // would otherwise be seen while serving the next connection.
    ERR_clear_error();
}

}  // namespace Testing
