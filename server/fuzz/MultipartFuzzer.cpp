// A multipart form through the upload's form parser. The input's first line is the Content-Type
// header's value, the rest the body. Whatever it holds, parsing never crashes or throws, a form has
// at most its bound of parts, and every part's bytes are a piece of the body.
#include "MultipartForm.h"

#include "platform/core/Log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Platform::Log::SetConsoleLevel(Platform::LogLevel::Error);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t line = input.find('\n');
    const std::string_view contentType = input.substr(0, line);
    const std::string_view body =
        line == std::string_view::npos ? std::string_view() : input.substr(line + 1);
    const auto form = Server::MultipartForm::Parse(contentType, body);
    if (!form) return 0;
    if (form->size() > Server::MultipartForm::kMaxParts) {
        std::fprintf(stderr, "a form of %zu parts\n", form->size());
        std::abort();
    }
    for (const auto& [name, part] : *form) {
        if (body.find(part.data) == std::string_view::npos || body.find(name) == std::string_view::npos) {
            std::fprintf(stderr, "part %s holds bytes that are not in the body\n", name.c_str());
            std::abort();
        }
    }
    return 0;
}
