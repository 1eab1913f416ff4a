// Request: typed member reads that refuse missing members and wrong JSON types.
#include "Request.h"

#include <limits>

namespace Server {

// Holds a request's data and hands out members by key, throwing instead of substituting defaults.
// String and Integer both go through Member, so a missing key fails the same way in each. A
// handler can therefore read its inputs first and change state afterwards.
Request::Request(std::int64_t id, std::string type, Json data)
    : id(id), type(std::move(type)), data(std::move(data)) {}

const Json& Request::Member(std::string_view key) const {
    const auto found = data.find(key);
    if (found == data.end()) throw InvalidRequest("missing member " + std::string(key));
    return *found;
}

std::string Request::String(std::string_view key) const {
    const Json& value = Member(key);
    if (!value.is_string()) throw InvalidRequest("member " + std::string(key) + " is not a string");
    return value.get<std::string>();
}

std::int64_t Request::Integer(std::string_view key) const {
    const Json& value = Member(key);
    // The unsigned case comes first because is_number_integer is also true for unsigned values.
    // Without the range check 9223372036854775808 would turn negative.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            throw InvalidRequest("member " + std::string(key) + " is out of range");
        return static_cast<std::int64_t>(number);
    }
    // Refuses 5.0 too, since JSON with a fraction parses as a float.
    if (!value.is_number_integer()) throw InvalidRequest("member " + std::string(key) + " is not an integer");
    return value.get<std::int64_t>();
}

}  // namespace Server
