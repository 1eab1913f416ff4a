// APIResponse: reading the server's envelope.
#include "net/APIResponse.h"

#include "platform/core/Log.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <optional>

namespace Quarvel::API {
namespace {

using Json = nlohmann::ordered_json;

// Turns the text of one server frame into an APIResponse. Parse keeps the raw text and the whole
// JSON, then lifts out "error" or "type", "id" and "data", with ReadId and ScalarText converting
// the values. Each member is checked on its own, so a bad "id" leaves that field at its default
// and the rest is still read. Nested members of "data" are not flattened; they stay reachable
// through the `json` field.
std::optional<std::string> ScalarText(const Json& value) {
    switch (value.type()) {
        case Json::value_t::string:
            return value.get<std::string>();
        case Json::value_t::boolean:
            return value.get<bool>() ? "True" : "False";
        case Json::value_t::number_integer:
            return std::to_string(value.get<std::int64_t>());
        case Json::value_t::number_unsigned:
            return std::to_string(value.get<std::uint64_t>());
        case Json::value_t::number_float: {
            const double number = value.get<double>();
            if (number == 0) return "0";
            // 5.0 gives "5", while 2.5 goes on to fmt as "2.5". The bound lies just under 2^53, up
            // to which a double holds each whole number exactly, and it keeps the cast to int64 in
            // range.
            if (std::trunc(number) == number && std::fabs(number) < 9.0e15)
                return std::to_string(static_cast<std::int64_t>(number));
            return fmt::format("{}", number);
        }
        default:
            return std::nullopt;
    }
}

// Accepts 7 and 7.0 alike; 7.5, a string or a value outside 32 bits gives nullopt, which Parse
// logs, leaving the id at -1.
std::optional<std::int32_t> ReadId(const Json& value) {
    if (value.is_number_integer() || value.is_number_unsigned()) {
        // Checked while still unsigned: 18446744073709551615 read as int64 would wrap to -1 and
        // pass the range test below.
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        const auto whole = value.get<std::int64_t>();
        if (whole < std::numeric_limits<std::int32_t>::min() ||
            whole > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        return static_cast<std::int32_t>(whole);
    }
    if (!value.is_number_float()) return std::nullopt;
    const double number = value.get<double>();
    if (std::trunc(number) != number || number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(number);
}

}  // namespace

APIResponse APIResponse::Parse(std::string text) {
    APIResponse response;
    response.raw = std::move(text);
    // With exceptions off, malformed text comes back as a discarded value instead of throwing;
    // `json` then stays null.
    Json parsed = Json::parse(response.raw, nullptr, false);
    if (parsed.is_discarded()) {
        Platform::Log::Warning("Dropped a frame from the server that is not JSON ({} bytes)",
                               response.raw.size());
        return response;
    }
    response.json = std::move(parsed);
    const Json& json = response.json;
    if (!json.is_object()) {
        Platform::Log::Warning("Dropped a frame from the server that is not a JSON object ({})",
                               json.type_name());
        return response;
    }

    // "error" wins over "type": when both are present the type is not read. An "error" of null
    // still counts as a failure, with the text "null".
    if (auto error = json.find("error"); error != json.end()) {
        // A failure stays a failure whatever its code looks like.
        response.isError = true;
        if (error->is_string()) {
            response.error = error->get<std::string>();
        } else {
            Platform::Log::Warning("Message member \"error\" is {} instead of a string", error->type_name());
            response.error = error->dump();
        }
    } else if (auto type = json.find("type"); type != json.end()) {
        if (type->is_string())
            response.type = type->get<std::string>();
        else
            Platform::Log::Warning("Message member \"type\" is {} instead of a string; read as absent",
                                   type->type_name());
    }

    if (auto id = json.find("id"); id != json.end()) {
        if (auto value = ReadId(*id))
            response.id = *value;
        else
            Platform::Log::Warning("Message member \"id\" is not a 32-bit integer ({}); read as absent",
                                   id->type_name());
    }

    // Read for failures too. An empty object sets hasData and leaves the map empty, while null is
    // passed over without a warning.
    if (auto data = json.find("data"); data != json.end()) {
        if (data->is_object()) {
            response.hasData = true;
            for (const auto& [key, value] : data->items())
                if (auto textValue = ScalarText(value)) response.data.try_emplace(key, std::move(*textValue));
        } else if (!data->is_null()) {
            Platform::Log::Warning("Message member \"data\" is {} instead of an object; read as absent",
                                   data->type_name());
        }
    }
    return response;
}

}  // namespace Quarvel::API
