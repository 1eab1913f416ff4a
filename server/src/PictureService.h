// PictureService: the HTTPS picture port. GET /image/avatar/<id> answers that player's avatar (a
// generated default until uploads exist); any other path is 404. No path is ever built from the
// request: the id is parsed as a number and looked up.
#pragma once

#include "HttpResponse.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace Server {

class AccountStore;

class PictureService {
  public:
    explicit PictureService(AccountStore& accounts);

    HttpResponse Handle(std::string_view method, std::string_view target);

    // The player id of an avatar path ("/image/avatar/42", a query ignored), else nothing.
    static std::optional<std::uint32_t> AvatarId(std::string_view target);

  private:
    AccountStore& accounts;
};

}  // namespace Server
