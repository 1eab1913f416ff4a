// TlsServer: a small TLS server on loopback for one test, serving one identity (a certificate chain
// and its key) made at test time. It answers a WebSocket upgrade with 101 and anything else with a
// plain "200 ok", so both the game socket and the HTTPS client can get as far as they are let.
// It is the hostile side: it will present anything (short keys, SHA-1, TLS 1.1).
#pragma once

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <atomic>
#include <thread>
#include <vector>

namespace Testing {

class TlsServer {
  public:
    struct Identity {
        std::vector<X509*> chain;  // the leaf first; not owned
        EVP_PKEY* key = nullptr;   // not owned
        int minVersion = TLS1_2_VERSION;
        int maxVersion = TLS1_3_VERSION;
    };

    explicit TlsServer(const Identity& identity);
    ~TlsServer();
    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;

    // 0 when it could not listen.
    int Port() const { return port; }

  private:
    void Run();
    void Serve(int connection);

    SSL_CTX* context = nullptr;
    int listener = -1;
    int port = 0;
    int wake[2] = {-1, -1};
    std::thread thread;
};

}  // namespace Testing
