// PngEncoder: writes 8-bit RGBA pixels as a PNG file, with stored (uncompressed) deflate blocks.
// Pictures here are small generated avatars, so size matters less than having no extra dependency.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Server {

class PngEncoder {
  public:
    // rgba holds width × height × 4 bytes, rows top to bottom. Returns the file's bytes.
    static std::string Encode(std::uint32_t width, std::uint32_t height,
                              const std::vector<std::uint8_t>& rgba);
};

}  // namespace Server
