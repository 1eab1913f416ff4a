// AvatarPainter: the default avatar of a player who has not uploaded one — a mirrored 5 × 5 block
// pattern in a colour of its own, the same picture for the same id every time.
#pragma once

#include <cstdint>
#include <string>

namespace Server {

class AvatarPainter {
  public:
    static constexpr std::uint32_t kSize = 128;
    // The avatar as PNG bytes.
    static std::string Paint(std::uint32_t playerId);
};

}  // namespace Server
