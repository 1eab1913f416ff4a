// Credentials: password hashes (libsodium's crypto_pwhash) and sign-in tokens. A token is 256
// random bits shown to the client once; the server keeps only its hash.
#pragma once

#include <string>
#include <string_view>

namespace Server {

class Credentials {
  public:
    // Initialises libsodium; call once before anything else here. Throws std::runtime_error.
    static void Initialise();

    static std::string HashPassword(std::string_view password);
    // Slow on purpose (both): call them off the game thread. An empty hash never matches but costs
    // as much as a real one.
    static bool VerifyPassword(std::string_view hash, std::string_view password);

    // A fresh token as 64 hex digits.
    static std::string NewToken();
    // The stored form of a token: a BLAKE2b-256 hash in hex.
    static std::string TokenHash(std::string_view token);
};

}  // namespace Server
