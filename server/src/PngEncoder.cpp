// PngEncoder: signature, IHDR, one IDAT holding the filtered rows compressed with zlib, IEND.
#include "PngEncoder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>

namespace Server {
namespace {

// Builds a PNG file in memory from RGBA pixels. Encode checks the pixel count, lets FilterRow
// append each row to one raw buffer, compresses that with Deflate and wraps the parts with
// PutChunk, which takes its checksum from Crc32. Input that does not fit the size and a failed
// compression end in an exception, not in a partial file.
std::uint32_t Crc32(const std::string& bytes) {
    return static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// The highest byte goes first, whatever the machine's own order: 300 is written as 00 00 01 2C.
void PutBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    // The checksum covers the type and the data but not the length, so the two are joined before
    // Crc32 sees them.
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    PutBigEndian(out, Crc32(typed));
}

// The filter byte and the filtered bytes of one row (none, sub or up, whichever leaves the
// smallest sum of bytes read as signed: the usual guess at what deflate packs best).
void FilterRow(const std::uint8_t* row, const std::uint8_t* above, std::size_t stride, std::string& out) {
    constexpr std::size_t kPixel = 4;
    std::array<std::string, 3> tried;
    std::array<std::uint64_t, 3> cost{};
    for (auto& candidate : tried) candidate.resize(stride);
    for (std::size_t i = 0; i < stride; ++i) {
        // Left is the same channel of the pixel before, four bytes back. Neighbours outside the
        // picture count as 0, and differences wrap modulo 256: 5 after 250 is stored as 11.
        const std::uint8_t left = i >= kPixel ? row[i - kPixel] : 0;
        const std::uint8_t up = above ? above[i] : 0;
        const std::array<std::uint8_t, 3> value{row[i], static_cast<std::uint8_t>(row[i] - left),
                                                static_cast<std::uint8_t>(row[i] - up)};
        for (std::size_t f = 0; f < 3; ++f) {
            tried[f][i] = static_cast<char>(value[f]);
            cost[f] +=
                static_cast<std::uint64_t>(std::abs(static_cast<int>(static_cast<std::int8_t>(value[f]))));
        }
    }
    // The index doubles as the PNG filter type: 0 none, 1 sub, 2 up. On a tie the first wins, so
    // the top row, where up equals none, never gets 2.
    const std::size_t best =
        static_cast<std::size_t>(std::min_element(cost.begin(), cost.end()) - cost.begin());
    out.push_back(static_cast<char>(best));
    out += tried[best];
}

std::string Deflate(const std::string& raw) {
    // On the way in size is the room in out, on the way back the bytes written; the resize below
    // cuts off the unused rest.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("cannot compress the picture");
    out.resize(size);
    return out;
}

}  // namespace

std::string PngEncoder::Encode(std::uint32_t width, std::uint32_t height,
                               const std::vector<std::uint8_t>& rgba) {
    // Widened before multiplying, so that the product is not cut to 32 bits.
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    if (width == 0 || height == 0 || rgba.size() != stride * height)
        throw std::invalid_argument("pixel data does not match the picture size");

    std::string raw;
    // Each row takes one byte more than its pixels, for the filter type: a 2×2 picture gives 18
    // bytes.
    raw.reserve((stride + 1) * height);
    for (std::uint32_t row = 0; row < height; ++row)
        FilterRow(rgba.data() + row * stride, row ? rgba.data() + (row - 1) * stride : nullptr, stride, raw);

    std::string header;
    PutBigEndian(header, width);
    PutBigEndian(header, height);
    header += {'\x08', '\x06', '\x00', '\x00', '\x00'};  // 8 bits, RGBA, deflate, no filter set, no interlace

    std::string png = "\x89PNG\r\n\x1a\n";
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", Deflate(raw));
    PutChunk(png, "IEND", {});
    return png;
}

}  // namespace Server
