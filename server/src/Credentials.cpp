// Credentials: libsodium behind a few plain functions.
#include "Credentials.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace Server {
namespace {

std::string Hex(const unsigned char* bytes, std::size_t size) {
    std::string text(size * 2 + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), bytes, size);
    text.pop_back();
    return text;
}

}  // namespace

void Credentials::Initialise() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
}

std::string Credentials::HashPassword(std::string_view password) {
    std::array<char, crypto_pwhash_STRBYTES> hash{};
    if (crypto_pwhash_str(hash.data(), password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return hash.data();
}

bool Credentials::VerifyPassword(std::string_view hash, std::string_view password) {
    // Without a usable hash the password is checked against a made-up one all the same, so a
    // check takes as long whether or not an account stands behind it.
    static const std::string dummy = HashPassword(NewToken());
    const bool usable = !hash.empty() && hash.size() < crypto_pwhash_STRBYTES;
    const std::string stored(usable ? hash : dummy);  // crypto_pwhash_str_verify wants a terminated string
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0 && usable;
}

std::string Credentials::NewToken() {
    std::array<unsigned char, 32> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    return Hex(bytes.data(), bytes.size());
}

std::string Credentials::TokenHash(std::string_view token) {
    std::array<unsigned char, crypto_generichash_BYTES> digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), nullptr, 0);
    return Hex(digest.data(), digest.size());
}

}  // namespace Server
