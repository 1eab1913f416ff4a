// MultipartForm: the parts of a multipart/form-data body, by field name. Only what an upload needs:
// each part's name, optional file name and content type, and its bytes.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Server {

struct FormPart {
    std::string fileName;
    std::string contentType;
    std::string data;
};

class MultipartForm {
  public:
    // An upload has three fields; a form of more parts than this is refused as not well formed.
    static constexpr std::size_t kMaxParts = 16;

    // The parts of body under the boundary named in contentType; nothing when the type is not
    // multipart/form-data with a boundary, the body is not well formed or holds over kMaxParts
    // parts. A name given twice keeps its first part.
    static std::optional<std::map<std::string, FormPart, std::less<>>> Parse(std::string_view contentType,
                                                                             std::string_view body);
};

}  // namespace Server
