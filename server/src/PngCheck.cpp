// PngCheck: libpng reading from memory. libpng reports errors by longjmp, so the functions that
// call it hold no objects with destructors; the row buffer is made between the two steps.
#include "PngCheck.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace Server {
namespace {

// Ancillary chunks (text, colour profiles) may hold compressed data: bounded, like the file.
constexpr png_alloc_size_t kMaxChunkBytes = 4 * 1024 * 1024;

struct Source {
    const unsigned char* data;
    std::size_t size;
    std::size_t at;
    char problem[128];
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (count > source->size - source->at) png_error(png, "the file ends early");
    std::memcpy(out, source->data + source->at, count);
    source->at += count;
}

[[noreturn]] void Fail(png_structp png, png_const_charp message) {
    auto* source = static_cast<Source*>(png_get_error_ptr(png));
    std::strncpy(source->problem, message, sizeof source->problem - 1);
    source->problem[sizeof source->problem - 1] = '\0';
    png_longjmp(png, 1);
}

void Warn(png_structp, png_const_charp) {}

// The header and the transforms; false on an error.
bool ReadHeader(png_structp png, png_infop info, int* passes) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    *passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

// Every row of every pass into the one row buffer, then the chunks after the pixels.
bool ReadPixels(png_structp png, png_infop info, png_bytep row, int passes) {
    if (setjmp(png_jmpbuf(png))) return false;
    const png_uint_32 height = png_get_image_height(png, info);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, row, nullptr);
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

PngVerdict PngCheck::Decode(std::string_view bytes, std::uint32_t maxSide) {
    PngVerdict verdict;
    Source source{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0, {}};
    if (bytes.size() < 8 || png_sig_cmp(source.data, 0, 8) != 0) {
        verdict.problem = "not a PNG signature";
        return verdict;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, Fail, Warn);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        verdict.problem = "out of memory";
        return verdict;
    }
    png_set_read_fn(png, &source, ReadBytes);
    png_set_user_limits(png, maxSide, maxSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);

    int passes = 1;
    bool readable = ReadHeader(png, info, &passes);
    if (readable) {
        verdict.width = png_get_image_width(png, info);
        verdict.height = png_get_image_height(png, info);
        std::vector<png_byte> row(png_get_rowbytes(png, info));
        readable = ReadPixels(png, info, row.data(), passes);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    verdict.readable = readable;
    if (!readable) verdict.problem = source.problem[0] ? source.problem : "unreadable";
    return verdict;
}

}  // namespace Server
