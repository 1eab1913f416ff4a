// HttpsPart: one part of a multipart form: a text field, or a file given as bytes with its content type.
#pragma once

#include <string>

namespace Platform {

struct HttpsPart {
    std::string name;
    std::string value;        // the text, or the file's bytes
    std::string fileName;     // empty for a text part
    std::string contentType;  // a file's type ("image/png"); empty for a text part

    static HttpsPart Text(std::string name, std::string value) {
        return {std::move(name), std::move(value), "", ""};
    }
    static HttpsPart File(std::string name, std::string fileName, std::string contentType,
                          std::string bytes) {
        return {std::move(name), std::move(bytes), std::move(fileName), std::move(contentType)};
    }
    bool IsFile() const { return !fileName.empty(); }
};

}  // namespace Platform
