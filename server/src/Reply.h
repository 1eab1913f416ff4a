// Reply: what a request handler answers, a success with a reply type and data or an error code
// (with optional data), and the text frame it becomes once the request's id is known.
#pragma once

#include "Json.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Server {

struct Reply {
    std::string type;    // set on success
    std::string error;   // set on failure
    Json data;           // an object, or null for an error without data
    bool later = false;  // the handler answers on its own, once slow work is done

    static Reply Later();
    static Reply Ok(std::string type, Json data = Json::object());
    static Reply Error(std::string code, Json data = nullptr);

    bool IsError() const { return !error.empty(); }
    // The envelope {"id":..,"type":..,"data":{..}} or {"id":..,"error":..[,"data":{..}]}, compact.
    std::string Frame(std::int64_t id) const;
};

// The frame of a push, {"type":..,"data":{..}} without an id, compact.
std::string PushFrame(std::string_view type, const Json& data);

}  // namespace Server
