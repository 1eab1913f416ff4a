// ResourcePath: the rule by which data tables name shipped assets.
#include "util/ResourcePath.h"

#include <vector>

namespace Quarvel {

// One left-to-right scan cuts the path into pieces, and the number of pieces alone decides between
// Invalid and Valid, so name and extension stay empty in the other cases.
ResourcePath ResourcePath::Parse(std::string_view path) {
    ResourcePath result;
    if (path.empty()) return result;
    constexpr std::string_view marker = "Resources/";
    // Starts with one empty piece so that back() exists before the first cut; whatever precedes
    // that cut lands here and is dropped.
    std::vector<std::string> pieces(1);
    for (std::size_t i = 0; i < path.size();) {
        if (path.substr(i, marker.size()) == marker) {
            pieces.emplace_back();
            i += marker.size();
        } else if (path[i] == '.') {
            pieces.emplace_back();
            ++i;
        } else {
            pieces.back().push_back(path[i]);
            ++i;
        }
    }
    // "Resources/music/a.ogg" gives "", "music/a" and "ogg"; "Resources/a.b.ogg" gives four pieces
    // and is refused.
    if (pieces.size() != 3) {
        result.status = Status::Invalid;
        return result;
    }
    result.status = Status::Valid;
    result.name = std::move(pieces[1]);
    result.extension = std::move(pieces[2]);
    return result;
}

}  // namespace Quarvel
