// PictureDecoder: turns downloaded picture bytes (PNG, JPEG and the other formats SDL_image reads) into
// an RGBA picture in CPU memory. Needs no display, so headless runs decode too.
#pragma once

#include "platform/ui/Picture.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace Platform {

class PictureDecoder {
  public:
    // Larger pictures are refused: no avatar or category picture comes near this, and a small file can
    // claim a huge size to make the decoder allocate gigabytes.
    static constexpr int MaxSide = 4096;

    // The picture, or nothing (with `error` set when given) for bytes that are no picture we read or
    // whose size is out of bounds.
    static std::optional<Picture> Decode(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
};

}  // namespace Platform
