// ResourcePath: the rule by which data tables name shipped assets ("…Resources/<name>.<ext>").
#pragma once

#include <string>
#include <string_view>

namespace Quarvel {

class ResourcePath {
  public:
    enum class Status { Empty, Invalid, Valid };

    // The path is split at every "Resources/" and every "."; exactly three pieces make a valid path,
    // the middle one being the resource name and the last the extension.
    static ResourcePath Parse(std::string_view path);

    Status status = Status::Empty;
    std::string name;
    std::string extension;
};

}  // namespace Quarvel
