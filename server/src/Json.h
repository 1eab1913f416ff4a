// Json: the one JSON type of the server. Ordered, so replies keep their members in the order they
// were written (envelope "id", "type", "data"; profile fields as the client's table lists them).
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string_view>

namespace Server {

using Json = nlohmann::ordered_json;

// How deeply arrays and objects may nest in what a peer sends. Nothing the server reads goes
// deeper than a few levels; copying or printing a value walks it recursively, so deeper values are
// refused before they are built.
inline constexpr std::size_t kMaxJsonDepth = 16;

// text parsed as JSON, or a discarded value when it is not JSON or nests deeper than maxDepth.
inline Json ParsePeerJson(std::string_view text, std::size_t maxDepth = kMaxJsonDepth) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return Json(Json::value_t::discarded);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return Json::parse(text, nullptr, false);
}

}  // namespace Server
