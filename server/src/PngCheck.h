// PngCheck: decodes a whole PNG file with libpng, to tell a picture that every client can show from
// bytes that only start like one. The pixels are read row by row and dropped; only the verdict and
// the size are kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Server {

struct PngVerdict {
    bool readable = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string problem;  // what libpng found wrong, when not readable
};

class PngCheck {
  public:
    // Decodes bytes to their end; a picture wider or higher than maxSide is not decoded but
    // refused. Safe on any thread.
    static PngVerdict Decode(std::string_view bytes, std::uint32_t maxSide);
};

}  // namespace Server
