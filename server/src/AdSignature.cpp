// AdSignature: OpenSSL's HMAC; the comparison takes the same time wherever the first difference is.
#include "AdSignature.h"

#include "AtomicFile.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Server {
namespace {

// Keeps one secret per data folder and uses it to sign message bodies and to check signatures that
// arrive with requests. The secret is handled as hex text throughout: LoadOrCreate returns the
// text, and Sign keys the HMAC with those characters, not with the bytes they spell. Verify
// recomputes the signature through Sign and compares hex with hex, while FromTarget only cuts the
// claimed signature out of a request target.
std::string Hex(const unsigned char* bytes, std::size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

}  // namespace

std::string AdSignature::LoadOrCreate(const std::string& dir) {
    const std::string path = dir + "/" + kFileName;
    std::string secret;
    // getline drops the newline that the write below appends, so a reloaded secret equals the one
    // returned when it was made.
    if (std::ifstream in(path); in) std::getline(in, secret);
    if (!secret.empty()) return secret;
    std::array<unsigned char, 32> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw std::runtime_error("No random bytes for the advertisement secret");
    secret = Hex(bytes.data(), bytes.size());
    AtomicFile::Write(path, secret + "\n", 0600);
    return secret;
}

std::string AdSignature::Sign(std::string_view secret, std::string_view body) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
              reinterpret_cast<const unsigned char*>(body.data()), body.size(), mac, &size))
        throw std::runtime_error("HMAC failed");
    return Hex(mac, size);
}

bool AdSignature::Verify(std::string_view secret, std::string_view body, std::string_view signature) {
    if (secret.empty()) return false;
    const std::string expected = Sign(secret, body);
    // The sizes are compared first because CRYPTO_memcmp reads expected.size() bytes from both
    // sides. Upper-case hex does not match.
    return signature.size() == expected.size() &&
           CRYPTO_memcmp(expected.data(), signature.data(), expected.size()) == 0;
}

// For "/reward?user=7&signature=ab12" the loop passes over "user=7" and returns "ab12". The first
// match wins, and nothing is percent-decoded.
std::string AdSignature::FromTarget(std::string_view target) {
    const auto query = target.find('?');
    if (query == std::string_view::npos) return {};
    std::string_view rest = target.substr(query + 1);
    while (!rest.empty()) {
        const auto end = rest.find('&');
        const std::string_view pair = rest.substr(0, end);
        if (pair.starts_with("signature=")) return std::string(pair.substr(10));
        if (end == std::string_view::npos) break;
        rest = rest.substr(end + 1);
    }
    return {};
}

}  // namespace Server
