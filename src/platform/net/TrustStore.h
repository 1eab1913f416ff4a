// TrustStore: the certificates both TLS clients trust, the system's and an extra CA file's (the
// development server's), parsed once and shared by every connection instead of once for each. The
// system's roots are looked up in its hashed certificate folder as chains need them, where it has one.
// There is one store for each extra CA file (and one for none), so a file trusted for one connection
// is never trusted by another that did not name it; a file that changes on disk is read again.
// Thread-safe: the socket's and the downloads' threads ask at the same time.
#pragma once

#include <openssl/ssl.h>

#include <string>

namespace Platform {

class TrustStore {
  public:
    // Makes `context` trust the system's certificates plus those in `extraCaFile` (none when
    // empty). An extra file that cannot be read is logged and left out, as the system's store
    // still applies. False when not even the system's store could be set up.
    static bool Use(SSL_CTX* context, const std::string& extraCaFile);

    // The shared store for that file, with a reference for the caller (X509_STORE_free it); null on
    // failure. For tests and for warming it up before the first connection.
    static X509_STORE* Get(const std::string& extraCaFile);
    // Builds the store for that file now, so the first connection finds it ready.
    static void Prepare(const std::string& extraCaFile);
};

}  // namespace Platform
