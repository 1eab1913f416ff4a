// A file through the avatar check (libpng behind its longjmp guard). Whatever the bytes, the check
// returns; a picture it calls readable has a size within the bound.
#include "PngCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

constexpr std::uint32_t kMaxSide = 2048;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto verdict =
        Server::PngCheck::Decode(std::string_view(reinterpret_cast<const char*>(data), size), kMaxSide);
    if (verdict.readable && (verdict.width == 0 || verdict.height == 0 || verdict.width > kMaxSide ||
                             verdict.height > kMaxSide)) {
        std::fprintf(stderr, "a readable picture of %ux%u\n", verdict.width, verdict.height);
        std::abort();
    }
    if (!verdict.readable && verdict.problem.empty()) std::abort();
    return 0;
}
