// CertificateAuthority: the development server's own certificate authority and the server
// certificate it signs, kept in the data folder. The CA is made once and reused, so a client that
// trusts DIR/ca.pem keeps trusting the server across restarts; the server certificate is issued
// again whenever its names change, it expires soon, or it no longer matches the CA.
#pragma once

#include <string>
#include <vector>

namespace Server {

struct CertificateFiles {
    std::string caCertificate;      // DIR/ca.pem, for clients
    std::string serverCertificate;  // DIR/server.pem
    std::string serverKey;          // DIR/server-key.pem, mode 0600
};

class CertificateAuthority {
  public:
    // names: DNS names and IP addresses the server certificate must cover. Throws std::runtime_error.
    static CertificateFiles Prepare(const std::string& dir, const std::vector<std::string>& names);
    // Splits "a,b, c" into names, dropping empty ones.
    static std::vector<std::string> SplitNames(const std::string& list);
};

}  // namespace Server
