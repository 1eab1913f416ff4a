// Json: the one JSON type of the server. Ordered, so replies keep their members in the order they
// were written (envelope "id", "type", "data"; profile fields as the client's table lists them).
#pragma once

#include <nlohmann/json.hpp>

namespace Server {

using Json = nlohmann::ordered_json;

}  // namespace Server
