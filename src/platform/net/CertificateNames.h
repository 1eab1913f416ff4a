// CertificateNames: whether a server certificate names the host that was dialled. One rule for the
// game socket and the picture downloads: when the certificate lists alternative names (host names or
// addresses), only those count and never its common name; only a certificate without such a list is
// matched by its common name. Wildcards cover one whole left-most label only.
#pragma once

#include <openssl/x509.h>

#include <string>

namespace Platform {

class CertificateNames {
  public:
    // `isAddress`: host is an IP literal, matched against the listed addresses only.
    static bool Match(X509* certificate, const std::string& host, bool isAddress);
    // The lowest TLS security level both clients accept: keys of at least 2048 bits (RSA), no SHA-1
    // signatures.
    static constexpr int SecurityLevel = 2;
};

}  // namespace Platform
