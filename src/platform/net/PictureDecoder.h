// PictureDecoder: turns downloaded picture bytes (PNG or JPEG) into an RGBA picture in CPU memory.
// Needs no display, so headless runs decode too. Every picture the client decodes, downloaded or
// picked by the player, goes through DecodeAs: only the PNG and JPEG decoders are ever reached.
#pragma once

#include "platform/ui/Picture.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

struct SDL_RWops;
struct SDL_Surface;

namespace Platform {

class PictureDecoder {
  public:
    // Larger pictures are refused: no avatar or category picture comes near this, and a small file can
    // claim a huge size to make the decoder allocate gigabytes.
    static constexpr int MaxSide = 4096;

    // The formats decoded: all the servers send and what phones and cameras write. The others stay
    // out of reach: the GIF decoder was found to free memory it never allocated (and a GIF frame may
    // be larger than its header says), and the general loader hands any bytes holding "<svg" to a
    // vector decoder.
    enum class Format { None, Png, Jpeg };
    // Which of the two the first bytes of a picture start as (None: neither, or too short to tell).
    static Format FormatOf(std::span<const std::uint8_t> head);
    // Decodes the stream with that format's own decoder, which sniffs for no other; nothing (and
    // IMG_GetError set) when it does not decode or `format` is None. Leaves the stream open.
    static SDL_Surface* DecodeAs(Format format, SDL_RWops* stream);

    // The picture, or nothing (with `error` set when given) for bytes that are no picture we read or
    // whose size is out of bounds.
    static std::optional<Picture> Decode(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
};

}  // namespace Platform
