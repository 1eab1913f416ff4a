// TokenMasker: the one rule for which members of a frame are secrets, and the masking of frame text
// before it reaches the log. The session recorder masks by the same rule.
#pragma once

#include <string>
#include <string_view>

namespace Quarvel::API {

class TokenMasker {
  public:
    // Whether a member of this name holds a secret: account tokens, passwords, the e-mail address a
    // login pairs with its password, and anything named as a token, secret or signature (any case).
    static bool IsSecret(std::string_view member);

    // `text` with the value of every secret member, at any depth, replaced by asterisks; everything
    // else is left exactly as it was. Works on text that is not valid JSON too, as far as it goes.
    static std::string Mask(const std::string& text);
};

}  // namespace Quarvel::API
