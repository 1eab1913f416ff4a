// PictureDecoder: PNG and JPEG decoding with a size check before and after.
#include "platform/net/PictureDecoder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>

#include <climits>
#include <cstring>

namespace Platform {
namespace {

// Checks a picture in stages before any pixels are decoded: the length, the signature through
// FormatOf, then the width and height that DeclaredSize reads from the header. Only then does
// Decode wrap the bytes in an SDL stream and let DecodeAs run the one matching SDL_image loader,
// after which the size of the real surface is checked again. The result is converted to RGBA and
// copied into a Picture that owns its pixels. Every refusal in Decode leaves through Refuse, which
// fills the caller's error text when there is one.
struct Size {
    std::uint32_t width;
    std::uint32_t height;
};

// Reads the high byte first, so 0x01 0x2c gives 300. The caller must have checked that both bytes
// lie inside the buffer.
std::uint32_t BigEndian16(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 8) | p[1];
}
std::uint32_t BigEndian32(const std::uint8_t* p) {
    return (BigEndian16(p) << 16) | BigEndian16(p + 2);
}

// The size a PNG or JPEG header declares, read before anything is decoded; nothing for other formats
// or a header cut short or malformed.
std::optional<Size> DeclaredSize(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Width sits in bytes 16 to 19 and height in 20 to 23, after the signature and the first
    // chunk's length and type, so 24 bytes are the least that hold both.
    if (bytes.size() >= 24 && std::memcmp(bytes.data(), png, sizeof png) == 0)
        return Size{BigEndian32(&bytes[16]), BigEndian32(&bytes[20])};
    if (bytes.size() < 4 || bytes[0] != 0xff || bytes[1] != 0xd8) return std::nullopt;
    std::size_t at = 2;
    // Each round needs four bytes: 0xff, the marker and a two-byte length.
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xff) return std::nullopt;
        const std::uint8_t marker = bytes[at + 1];
        // Steps one byte only, since the second 0xff may itself begin the marker.
        if (marker == 0xff) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd9)) {  // no length follows
            at += 2;
            continue;
        }
        const std::uint32_t length = BigEndian16(&bytes[at + 2]);
        // The frame headers carry the size; 0xc4, 0xc8 and 0xcc fall in the same range but are
        // other segments.
        const bool frame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        // The height comes first, at offset 5 after the precision byte, and the width follows at
        // 7.
        if (frame && at + 9 <= bytes.size())
            return Size{BigEndian16(&bytes[at + 7]), BigEndian16(&bytes[at + 5])};
        // The length counts its own two bytes but not the marker's, so a segment of length 16 at
        // offset 2 moves the walk to 20. A length that leads past the end just ends the loop.
        if (length < 2) return std::nullopt;
        at += 2 + length;
    }
    return std::nullopt;
}

// Both limits are inclusive. A negative surface side cast to unsigned becomes huge and fails here
// too.
bool Fits(std::uint32_t width, std::uint32_t height) {
    return width > 0 && height > 0 && width <= PictureDecoder::MaxSide && height <= PictureDecoder::MaxSide;
}

std::optional<Picture> Refuse(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return std::nullopt;
}

}  // namespace

PictureDecoder::Format PictureDecoder::FormatOf(std::span<const std::uint8_t> head) {
    static constexpr std::uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (head.size() >= sizeof png && std::memcmp(head.data(), png, sizeof png) == 0) return Format::Png;
    if (head.size() >= 3 && head[0] == 0xff && head[1] == 0xd8 && head[2] == 0xff) return Format::Jpeg;
    return Format::None;
}

SDL_Surface* PictureDecoder::DecodeAs(Format format, SDL_RWops* stream) {
    switch (format) {
        case Format::Png:
            return IMG_LoadPNG_RW(stream);
        case Format::Jpeg:
            return IMG_LoadJPG_RW(stream);
        case Format::None:
            break;
    }
    IMG_SetError("not a PNG or JPEG picture");
    return nullptr;
}

std::optional<Picture> PictureDecoder::Decode(std::span<const std::uint8_t> bytes, std::string* error) {
    if (bytes.empty()) return Refuse(error, "No picture data");
    // SDL takes the length as an int, so a larger one would not survive the cast below.
    if (bytes.size() > INT_MAX) return Refuse(error, "Picture data too large");
    const Format format = FormatOf(bytes);
    if (format == Format::None) return Refuse(error, "Not a picture: not a PNG or JPEG picture");
    // No size found in the header, no decoding: the decoder may skip what the walk above stops at,
    // and find a size only after allocating for it.
    const auto declared = DeclaredSize(bytes);
    if (!declared) return Refuse(error, "Not a picture: its header gives no size");
    if (!Fits(declared->width, declared->height))
        return Refuse(error,
                      fmt::format("Picture of {}x{} is out of bounds", declared->width, declared->height));

    // The stream reads the caller's bytes in place, so they must outlive it; it is closed before
    // this function returns.
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!stream) return Refuse(error, SDL_GetError());
    SDL_Surface* decoded = DecodeAs(format, stream);
    // Closed before the result is looked at, so success and failure both release it.
    SDL_RWclose(stream);
    if (!decoded) return Refuse(error, fmt::format("Not a picture: {}", IMG_GetError()));
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> source(decoded, SDL_FreeSurface);
    if (!Fits(static_cast<std::uint32_t>(source->w), static_cast<std::uint32_t>(source->h)))
        return Refuse(error, fmt::format("Picture of {}x{} is out of bounds", source->w, source->h));

    // RGBA32 means the bytes R, G, B, A in memory order on any machine, whatever layout the loader
    // chose.
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> rgba(
        SDL_ConvertSurfaceFormat(source.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
    if (!rgba) return Refuse(error, SDL_GetError());

    Picture picture;
    picture.width = rgba->w;
    picture.height = rgba->h;
    const std::size_t row = static_cast<std::size_t>(picture.width) * 4;
    picture.rgba.resize(row * static_cast<std::size_t>(picture.height));
    if (SDL_LockSurface(rgba.get()) != 0) return Refuse(error, SDL_GetError());
    const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
    // A surface row may be padded, so its pitch can exceed width * 4; copying row by row leaves
    // the padding out.
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(&picture.rgba[row * static_cast<std::size_t>(y)],
                    pixels + static_cast<std::size_t>(y) * rgba->pitch, row);
    SDL_UnlockSurface(rgba.get());
    return picture;
}

}  // namespace Platform
