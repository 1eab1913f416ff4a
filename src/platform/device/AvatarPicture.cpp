// AvatarPicture: header sizes, decoding, area-averaged scaling and PNG encoding.
#include "platform/device/AvatarPicture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <vector>

namespace Platform {
namespace {

using Problem = AvatarPicture::Problem;

std::uint32_t Be16(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 8) | p[1];
}
// Be16 returns 32 bits, so the shift keeps the high half: 00 00 07 80 gives 1920.
std::uint32_t Be32(const unsigned char* p) {
    return (Be16(p) << 16) | Be16(p + 2);
}
// The orientation an Exif block (APP1, after "Exif\0\0") gives its picture: 1 to 8, or 1 when it
// names none. Cameras store a photo as the sensor saw it and say here how it is to be turned.
int ExifOrientation(const std::vector<unsigned char>& block) {
    // Fourteen bytes are the six-byte Exif mark and the eight-byte TIFF header after it; with
    // fewer, the reads of the byte order and the offset below would leave the block.
    if (block.size() < 14 || std::memcmp(block.data(), "Exif\0\0", 6) != 0) return 1;
    const unsigned char* tiff = block.data() + 6;
    const std::size_t size = block.size() - 6;
    // Both readers below follow this byte order: 01 12 under MM and 12 01 under II are the same
    // 0x0112.
    const bool big = tiff[0] == 'M' && tiff[1] == 'M';
    if (!big && !(tiff[0] == 'I' && tiff[1] == 'I')) return 1;
    const auto u16 = [&](std::size_t at) -> std::uint32_t {
        return big ? (std::uint32_t{tiff[at]} << 8) | tiff[at + 1]
                   : (std::uint32_t{tiff[at + 1]} << 8) | tiff[at];
    };
    const auto u32 = [&](std::size_t at) {
        return big ? (u16(at) << 16) | u16(at + 2) : (u16(at + 2) << 16) | u16(at);
    };
    // The offset counts from the TIFF header, not from the block. Below 8 it would point into that
    // header, and above size - 2 it would leave no room for the entry count. Size is at least 8
    // here, so the subtraction cannot wrap.
    const std::uint32_t ifd = u32(4);
    if (ifd < 8 || ifd > size - 2) return 1;
    const std::uint32_t entries = u16(ifd);
    for (std::uint32_t i = 0; i < entries; ++i) {
        // Entries of 12 bytes follow the two-byte count: with ifd at 8, the first starts at 10 and
        // the second at 22.
        const std::size_t at = ifd + 2 + std::size_t{i} * 12;
        // The count comes from the file, so each entry is checked against the block before it is
        // read.
        if (at + 12 > size) return 1;
        if (u16(at) == 0x0112 && u16(at + 2) == 3) {  // Orientation, a SHORT
            // A SHORT fills the first two bytes of the four-byte value field in either byte order,
            // so u16 is enough.
            const std::uint32_t value = u16(at + 8);
            return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
        }
    }
    return 1;
}

// A JPEG's frame header, found by walking its segments (EXIF and other blocks may come first, each
// up to 64 KiB, so a fixed look at the start is not enough); on the way, the Exif orientation.
bool JpegSize(std::ifstream& file, std::uint32_t& width, std::uint32_t& height, int& orientation) {
    // ReadHeader asked for 32 bytes; a shorter file leaves the stream failed, and the reads below
    // would fail with it.
    file.clear();
    // Past the two-byte start marker, to the first segment.
    file.seekg(2);
    // The cap bounds the walk through a file made of countless tiny segments.
    for (int segments = 0; segments < 4096 && file; ++segments) {
        unsigned char marker[2];
        if (!file.read(reinterpret_cast<char*>(marker), 2) || marker[0] != 0xff) return false;
        while (marker[1] == 0xff) {  // fill bytes
            if (!file.read(reinterpret_cast<char*>(&marker[1]), 1)) return false;
        }
        const unsigned char kind = marker[1];
        if (kind == 0x01 || (kind >= 0xd0 && kind <= 0xd7)) continue;  // no length follows
        if (kind == 0xd9 || kind == 0xda) return false;                // image data before any frame header
        unsigned char length[2];
        if (!file.read(reinterpret_cast<char*>(length), 2)) return false;
        const std::uint32_t size = Be16(length);
        // The length counts its own two bytes; a smaller value would make size - 2 below wrap to a
        // huge number.
        if (size < 2) return false;
        // 0xc4, 0xc8 and 0xcc lie within the range of the frame markers but are not frames
        // (Huffman tables, a reserved code, arithmetic coding conditions), so their bytes must not
        // be taken for a size.
        const bool frame = kind >= 0xc0 && kind <= 0xcf && kind != 0xc4 && kind != 0xc8 && kind != 0xcc;
        if (frame) {
            // One byte of sample precision, then the height before the width: 08 04 38 07 80 is
            // 1080 high and 1920 wide. With the length's own two bytes that makes the minimum of
            // 7.
            unsigned char header[5];
            if (size < 7 || !file.read(reinterpret_cast<char*>(header), 5)) return false;
            height = Be16(&header[1]);
            width = Be16(&header[3]);
            return true;
        }
        // APP1 also carries other data, such as XMP, for which ExifOrientation gives 1. Later APP1
        // blocks are therefore still looked at until one names a turn; after that they are skipped
        // like other segments.
        if (kind == 0xe1 && orientation == 1) {
            std::vector<unsigned char> block(size - 2);
            if (!file.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size())))
                return false;
            orientation = ExifOrientation(block);
            continue;
        }
        // The length's two bytes are already read: a length of 16 leaves 14 to skip.
        file.seekg(size - 2, std::ios::cur);
    }
    return false;
}

// Turns a square picture as an Exif orientation says (2 to 8; 1 leaves it as it is).
void Orient(Picture& square, int orientation) {
    if (orientation <= 1 || orientation > 8) return;
    // The width stands for both sides, so the picture must be square, as Fit's output is.
    const int n = square.width;
    // A separate buffer, since turning in place would overwrite pixels still to be read.
    std::vector<std::uint8_t> turned(square.rgba.size());
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            int sx = x, sy = y;  // where the shown pixel (x, y) is stored
            switch (orientation) {
                case 2:
                    sx = n - 1 - x;
                    break;
                case 3:
                    sx = n - 1 - x, sy = n - 1 - y;
                    break;
                case 4:
                    sy = n - 1 - y;
                    break;
                case 5:
                    // Mirrored across the diagonal through the top left corner: rows become
                    // columns.
                    sx = y, sy = x;
                    break;
                case 6:
                    // A quarter turn clockwise: with n = 4, the shown top left (0, 0) comes from
                    // the stored bottom left (0, 3).
                    sx = y, sy = n - 1 - x;
                    break;
                case 7:
                    // Mirrored across the other diagonal: the shown top left is stored at the
                    // bottom right.
                    sx = n - 1 - y, sy = n - 1 - x;
                    break;
                case 8:
                    // A quarter turn anticlockwise: with n = 4, the shown (0, 0) comes from the
                    // stored top right (3, 0).
                    sx = n - 1 - y, sy = x;
                    break;
            }
            std::memcpy(&turned[(static_cast<std::size_t>(y) * n + x) * 4],
                        &square.rgba[(static_cast<std::size_t>(sy) * n + sx) * 4], 4);
        }
    }
    square.rgba = std::move(turned);
}

// A growing buffer as an SDL stream, so the encoder writes straight into a string.
SDL_RWops* StringStream(std::string& out) {
    // The stream points at the string without owning it, so the string must stay where it is until
    // the stream is closed.
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->hidden.unknown.data1 = &out;
    rw->hidden.unknown.data2 = nullptr;  // the position, as a pointer-sized number
    rw->size = [](SDL_RWops* s) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(s->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* s, Sint64 offset, int whence) -> Sint64 {
        const auto* text = static_cast<std::string*>(s->hidden.unknown.data1);
        const auto at = static_cast<Sint64>(reinterpret_cast<std::uintptr_t>(s->hidden.unknown.data2));
        const Sint64 base = whence == RW_SEEK_SET   ? 0
                            : whence == RW_SEEK_CUR ? at
                                                    : static_cast<Sint64>(text->size());
        const Sint64 to = base + offset;
        if (to < 0) return SDL_SetError("seek before the start");
        s->hidden.unknown.data2 = reinterpret_cast<void*>(static_cast<std::uintptr_t>(to));
        return to;
    };
    // The stream is for writing only; a read reports nothing read.
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* s, const void* bytes, size_t size, size_t count) -> size_t {
        auto* text = static_cast<std::string*>(s->hidden.unknown.data1);
        const auto at = reinterpret_cast<std::uintptr_t>(s->hidden.unknown.data2);
        const std::size_t length = size * count;
        // Grows only when a write runs past the end: after a seek back, bytes are overwritten in
        // place, and a gap left by a seek beyond the end is filled with zeros.
        if (text->size() < at + length) text->resize(at + length);
        std::memcpy(text->data() + at, bytes, length);
        s->hidden.unknown.data2 = reinterpret_cast<void*>(at + length);
        return count;
    };
    rw->close = [](SDL_RWops* s) -> int {
        // Only the stream's own structure is freed; the string keeps what was written.
        SDL_FreeRW(s);
        return 0;
    };
    return rw;
}

using Surface = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

// Drops the picture and the PNG, so a refused result carries no half-made avatar, but keeps the
// source size if it was already known.
AvatarPicture Refused(AvatarPicture result, Problem problem, std::string detail) {
    result.problem = problem;
    result.detail = std::move(detail);
    result.picture = {};
    result.png.clear();
    return result;
}

}  // namespace

AvatarPicture::Header AvatarPicture::ReadHeader(const std::string& path) {
    Header header;
    std::ifstream file(path, std::ios::binary);
    std::array<unsigned char, 32> head{};
    file.read(reinterpret_cast<char*>(head.data()), head.size());
    const auto got = static_cast<std::size_t>(file.gcount());
    const auto starts = [&](const char* magic, std::size_t at = 0) {
        const std::size_t n = std::strlen(magic);
        return got >= at + n && std::memcmp(head.data() + at, magic, n) == 0;
    };
    const auto format = PictureDecoder::FormatOf(std::span(head.data(), got));
    // An 8-byte signature and a 4-byte chunk length come before the name IHDR at 12, which puts
    // the width at 16 and the height at 20; hence the 24 bytes needed.
    if (format == Format::Png && got >= 24 && starts("IHDR", 12)) {
        header.format = Format::Png;
        header.width = Be32(&head[16]);
        header.height = Be32(&head[20]);
    } else if (format == Format::Jpeg && JpegSize(file, header.width, header.height, header.orientation)) {
        header.format = Format::Jpeg;
    }
    return header;
}

Picture AvatarPicture::Fit(const Picture& source, int side) {
    return Fit(source.rgba.data(), source.width, source.height, static_cast<std::size_t>(source.width) * 4,
               side);
}

Picture AvatarPicture::Fit(const std::uint8_t* pixels, int width, int height, std::size_t pitch, int side) {
    Picture out;
    out.width = out.height = side;
    // Starts as transparent black, which is what a source without pixels gives.
    out.rgba.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4, 0);
    if (width <= 0 || height <= 0 || side <= 0) return out;
    // The middle square of the picture: an avatar is drawn in a circle, which it should fill.
    const int crop = std::min(width, height);
    const int left = (width - crop) / 2, top = (height - crop) / 2;
    for (int y = 0; y < side; ++y) {
        // Cell edges are scaled in whole numbers, each cell ending where the next begins, so no
        // source pixel is skipped or counted twice when shrinking. A 10x6 source at side 4 has
        // crop 6 and left 2, and its columns start at 2, 3, 5 and 6 and end at 8. The product is
        // taken in 64 bits so that it cannot overflow.
        const int y0 = top + static_cast<int>(static_cast<std::int64_t>(y) * crop / side);
        // At least one row: when side exceeds crop the bounds can meet, as for y = 0 with crop 2
        // and side 4, and an empty cell would make count zero in the division below.
        const int y1 =
            std::max(y0 + 1, top + static_cast<int>(static_cast<std::int64_t>(y + 1) * crop / side));
        for (int x = 0; x < side; ++x) {
            const int x0 = left + static_cast<int>(static_cast<std::int64_t>(x) * crop / side);
            const int x1 =
                std::max(x0 + 1, left + static_cast<int>(static_cast<std::int64_t>(x + 1) * crop / side));
            // Colours weighted by their alpha, so transparent pixels lend the edge no colour.
            std::uint64_t r = 0, g = 0, b = 0, a = 0;
            for (int sy = y0; sy < y1; ++sy) {
                const std::uint8_t* p =
                    pixels + static_cast<std::size_t>(sy) * pitch + static_cast<std::size_t>(x0) * 4;
                for (int sx = x0; sx < x1; ++sx, p += 4) {
                    r += std::uint64_t{p[0]} * p[3];
                    g += std::uint64_t{p[1]} * p[3];
                    b += std::uint64_t{p[2]} * p[3];
                    a += p[3];
                }
            }
            // The number of source pixels in the cell, transparent ones included, since they lower
            // the average alpha.
            const auto count = static_cast<std::uint64_t>(x1 - x0) * static_cast<std::uint64_t>(y1 - y0);
            std::uint8_t* q = &out.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(side) +
                                         static_cast<std::size_t>(x)) *
                                        4];
            // Dividing by the alpha sum undoes the weighting, and adding half the divisor rounds
            // to nearest. One opaque red pixel beside one transparent pixel gives r = 65025 and a
            // = 255, so red stays 255 while alpha becomes (255 + 1) / 2 = 128. A fully transparent
            // cell skips this, which also avoids dividing by zero.
            if (a > 0) {
                q[0] = static_cast<std::uint8_t>((r + a / 2) / a);
                q[1] = static_cast<std::uint8_t>((g + a / 2) / a);
                q[2] = static_cast<std::uint8_t>((b + a / 2) / a);
            }
            q[3] = static_cast<std::uint8_t>((a + count / 2) / count);
        }
    }
    return out;
}

AvatarPicture AvatarPicture::Prepare(const std::string& path, const AvatarLimits& limits) {
    AvatarPicture result;
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status))
        return Refused(std::move(result), Problem::Unreadable, "no such file");
    if (std::filesystem::is_directory(status))
        return Refused(std::move(result), Problem::Unreadable, "a folder");
    // ReadHeader cannot report a file that fails to open, so that case is told apart here from a
    // file that is no picture.
    if (!std::ifstream(path, std::ios::binary))
        return Refused(std::move(result), Problem::Unreadable, "cannot be opened");
    // A failed size query returns the largest value, not 0, so it is not mistaken for an empty
    // file and the header read goes ahead.
    if (std::filesystem::file_size(path, error) == 0 && !error)
        return Refused(std::move(result), Problem::Empty, "the file is empty");

    const Header header = ReadHeader(path);
    const Format format = header.format;
    const std::uint32_t width = header.width, height = header.height;
    if (format == Format::None)
        return Refused(std::move(result), Problem::NotPicture, "not a PNG or JPEG picture");
    // The header's sizes are unsigned 32-bit numbers, so they are capped to fit the int fields.
    result.sourceWidth = static_cast<int>(std::min<std::uint32_t>(width, INT32_MAX));
    result.sourceHeight = static_cast<int>(std::min<std::uint32_t>(height, INT32_MAX));
    if (width == 0 || height == 0)
        return Refused(std::move(result), Problem::Broken, "the header declares no pixels");
    // Multiplied in 64 bits: 65,536 x 65,536 would wrap to 0 in 32 bits and pass the limit.
    if (std::uint64_t{width} * height > limits.maxPixels)
        return Refused(std::move(result), Problem::TooLarge,
                       fmt::format("{}x{} is over {} pixels", width, height, limits.maxPixels));

    SDL_RWops* stream = SDL_RWFromFile(path.c_str(), "rb");
    if (!stream) return Refused(std::move(result), Problem::Unreadable, SDL_GetError());
    Surface decoded(PictureDecoder::DecodeAs(format, stream), SDL_FreeSurface);
    // Closed here whether or not the decoding worked.
    SDL_RWclose(stream);
    if (!decoded) return Refused(std::move(result), Problem::Broken, IMG_GetError());
    // The decoder's size is the one that counts; a header that lied is caught here at the latest.
    if (static_cast<std::uint64_t>(decoded->w) * static_cast<std::uint64_t>(decoded->h) > limits.maxPixels)
        return Refused(std::move(result), Problem::TooLarge,
                       fmt::format("decoded to {}x{}", decoded->w, decoded->h));
    result.sourceWidth = decoded->w;
    result.sourceHeight = decoded->h;
    // RGBA32 names the order of the bytes in memory, red first on any machine, which is the order
    // Fit reads.
    Surface rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
    // Frees the first full-size copy before scaling, so only the converted one is held.
    decoded.reset();
    if (!rgba) return Refused(std::move(result), Problem::Broken, SDL_GetError());

    // Scaled straight from the decoder's pixels: a copy of a 50-megapixel picture is 200 MB more.
    const int side = std::min({limits.side, std::min(rgba->w, rgba->h), limits.maxPngSide});
    // The side is the smallest of the two limits and the picture's shorter edge, so nothing is
    // enlarged: a 100x80 source gives 80.
    SDL_LockSurface(rgba.get());
    // The middle square of the turned picture is the turned middle square.
    result.picture = Fit(static_cast<const std::uint8_t*>(rgba->pixels), rgba->w, rgba->h,
                         static_cast<std::size_t>(rgba->pitch), side);
    SDL_UnlockSurface(rgba.get());
    rgba.reset();
    // Turned after scaling, so only the small square is copied, and Orient gets the equal sides it
    // relies on.
    Orient(result.picture, header.orientation);

    // The surface borrows the avatar's pixels without copying or freeing them, so the buffer must
    // not be resized before the encoding is done.
    Surface square(SDL_CreateRGBSurfaceWithFormatFrom(result.picture.rgba.data(), side, side, 32, side * 4,
                                                      SDL_PIXELFORMAT_RGBA32),
                   SDL_FreeSurface);
    SDL_RWops* out = square ? StringStream(result.png) : nullptr;
    // The final 1 has the encoder close the stream, so it is not closed again here.
    if (!out || IMG_SavePNG_RW(square.get(), out, 1) != 0)
        return Refused(std::move(result), Problem::Broken,
                       fmt::format("PNG encoding failed: {}", IMG_GetError()));
    // The encoded size is known only now; Refused then clears both the pixels and the PNG.
    if (result.png.size() > limits.maxPngBytes)
        return Refused(std::move(result), Problem::TooBig,
                       fmt::format("the PNG is {} bytes, over {}", result.png.size(), limits.maxPngBytes));
    return result;
}

}  // namespace Platform
