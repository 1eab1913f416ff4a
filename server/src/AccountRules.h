// AccountRules: what the server accepts as a handle, a name, an e-mail address, a password and a
// date of birth.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Server {

class AccountRules {
  public:
    static constexpr std::size_t kMinHandle = 3;
    static constexpr std::size_t kMaxHandle = 20;
    static constexpr std::size_t kMinPassword = 6;
    static constexpr std::size_t kMaxPassword = 128;
    static constexpr std::size_t kMaxName = 50;
    // A sign-in token as the client holds it is far shorter; anything longer is nobody's.
    static constexpr std::size_t kMaxToken = 128;

    // Surrounding white space removed.
    static std::string Trim(std::string_view text);
    // The trimmed handle when it is 3 to 20 letters, digits, '_' and '.', else nothing.
    static std::optional<std::string> Handle(std::string_view text);
    // One '@' between a non-empty local part and a dotted domain, no white space, at most 254 characters.
    static bool LooksLikeEmail(std::string_view email);
    // 6 to 128 bytes.
    static bool PasswordAcceptable(std::string_view password);
    // The trimmed first or last name when it is 1 to 50 characters of UTF-8 without control
    // characters, else nothing.
    static std::optional<std::string> Name(std::string_view text);
    // "yyyy-MM-dd HH:mm:ss" naming a real calendar date and time from 1900 up to nowMillis.
    static bool DateOfBirth(std::string_view text, std::int64_t nowMillis);
};

}  // namespace Server
