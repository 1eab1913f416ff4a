// PngEncoder: writes 8-bit RGBA pixels as a compressed PNG file. Pictures here are generated avatars,
// fetched by a client before it shows its menu, so they are kept small: each row gets the filter
// that suits it and the rows are compressed with zlib at its best level.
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
