// A file the player picks as an avatar, through the picture preparation, and the same bytes as a
// downloaded picture through the picture decoder. Whatever they hold:
// - nothing crashes, and a picture of more pixels than the limit is never decoded (the decoder's
//   allocation would trip the fuzzer's memory limit first);
// - what is accepted is a square of at most the avatar's side, its PNG within the upload limit, and
//   the PNG decodes to that same square;
// - a decoded download is within the decoder's side limit and has all its pixels.
#include "platform/core/Log.h"
#include "platform/device/AvatarPicture.h"
#include "platform/net/PictureDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string file;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Platform::Log::SetConsoleLevel(Platform::LogLevel::Error);
    // SDL keeps its error text in a buffer made on the first error and kept for good; made here, it
    // is not taken for a leak of the first input that fails to decode.
    SDL_SetError("none yet");
    SDL_ClearError();
    char pattern[] = "/dev/shm/vorlo-fuzz-XXXXXX";
    char fallback[] = "/tmp/vorlo-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) made = mkdtemp(fallback);
    if (!made) return 0;
    file = std::string(made) + "/picked";
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(file).parent_path(), ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto downloaded = Platform::PictureDecoder::Decode({data, size})) {
        if (downloaded->width < 1 || downloaded->height < 1 ||
            downloaded->width > Platform::PictureDecoder::MaxSide ||
            downloaded->height > Platform::PictureDecoder::MaxSide)
            Fail("a downloaded picture is out of bounds");
        if (downloaded->rgba.size() !=
            static_cast<std::size_t>(downloaded->width) * static_cast<std::size_t>(downloaded->height) * 4)
            Fail("a downloaded picture lacks pixels");
    }
    if (file.empty()) return 0;
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Platform::AvatarLimits limits;
    limits.side = 32;
    limits.maxPixels = 1'000'000;  // keeps each run small; the check is the same
    const auto picture = Platform::AvatarPicture::Prepare(file, limits);
    if (!picture.Ok()) {
        if (!picture.png.empty()) Fail("a refused picture kept its PNG");
        return 0;
    }
    if (picture.picture.width != picture.picture.height || picture.picture.width > limits.side ||
        picture.picture.width < 1)
        Fail("the avatar is not a square within its side");
    if (picture.png.size() > limits.maxPngBytes) Fail("the PNG is over the upload limit");
    SDL_RWops* stream = SDL_RWFromConstMem(picture.png.data(), static_cast<int>(picture.png.size()));
    SDL_Surface* decoded = IMG_LoadTyped_RW(stream, 1, "PNG");
    if (!decoded) Fail("the PNG does not decode");
    const bool same = decoded->w == picture.picture.width && decoded->h == picture.picture.height;
    SDL_FreeSurface(decoded);
    if (!same) Fail("the PNG is not the avatar's size");
    return 0;
}
