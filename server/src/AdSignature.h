// AdSignature: the shared secret between the game server and the advertisement service, and the
// HMAC-SHA256 that proves a reward confirmation came from the service. The secret lives in the
// data folder (`ad-secret`, mode 0600), made at the first start; the service is given the same file.
// A confirmation carries the signature of its exact body as `?signature=<hex>` on its target.
#pragma once

#include <string>
#include <string_view>

namespace Server {

class AdSignature {
  public:
    static constexpr const char* kFileName = "ad-secret";

    // The secret in `dir`, made (256 random bits, hex) when the file is missing or empty. Throws
    // std::runtime_error when it can be neither read nor written.
    static std::string LoadOrCreate(const std::string& dir);
    // Lower-case hex of HMAC-SHA256(secret, body).
    static std::string Sign(std::string_view secret, std::string_view body);
    // Whether `signature` is the body's under the secret; always false for an empty secret.
    static bool Verify(std::string_view secret, std::string_view body, std::string_view signature);
    // The value of `?signature=` (or `&signature=`) in a request target; empty when absent.
    static std::string FromTarget(std::string_view target);
};

}  // namespace Server
