// TokenMasker: hides account tokens and passwords before a frame reaches the log.
#pragma once

#include <string>

namespace Quarvel::API {

class TokenMasker {
  public:
    // `text` with the value of every "token" and "password" member, at any depth, replaced by asterisks;
    // everything else is left exactly as it was. Works on text that is not valid JSON too, as far as it goes.
    static std::string Mask(const std::string& text);
};

}  // namespace Quarvel::API
