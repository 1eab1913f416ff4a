// APIResponse: one message from the game server, parsed once on arrival and handed to the reply
// callback or push handler that takes it.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>

namespace Quarvel::API {

struct APIResponse {
    std::string raw;              // the frame as received
    nlohmann::ordered_json json;  // the whole envelope; null when the frame was not JSON
    // The scalar members of "data" as text: numbers in decimal (integral ones without a fraction),
    // booleans as "True" or "False". Objects, arrays and nulls are left out. Empty without "data".
    std::map<std::string, std::string> data;
    bool hasData = false;  // "data" was present (as an object)
    bool isError = false;  // "error" was present
    std::string error;     // the error code, when isError
    std::string type;      // the message type; empty on an error or when absent
    std::int32_t id = -1;  // the id of the request this replies to; -1 for a push

    // Never throws: a frame that is not a JSON object, or an envelope member of the wrong JSON type,
    // is logged and read as absent.
    static APIResponse Parse(std::string text);
};

}  // namespace Quarvel::API
