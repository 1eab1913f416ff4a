// MultipartForm: the parts of a multipart/form-data body, by field name. Only what an upload needs:
// each part's name, optional file name and content type, and its bytes.
#pragma once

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
    // The parts of body under the boundary named in contentType; nothing when the type is not
    // multipart/form-data with a boundary or the body is not well formed. A name given twice keeps
    // its first part.
    static std::optional<std::map<std::string, FormPart, std::less<>>> Parse(std::string_view contentType,
                                                                             std::string_view body);
};

}  // namespace Server
