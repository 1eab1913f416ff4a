// DataReader: member lookups that log and fall back instead of throwing.
#include "net/DataReader.h"

#include "platform/core/Log.h"

#include <cmath>
#include <limits>

namespace Quarvel::API {
namespace {

using Json = DataReader::Json;

// The member's value, or nullptr when `object` is no object or the member is absent or null.
const Json* Find(const Json& object, const std::string& member) {
    if (!object.is_object()) {
        // A null `object` is passed over quietly, like an absent member; other non-object types
        // earn a warning.
        if (!object.is_null())
            Platform::Log::Warning("Cannot read \"{}\" from {}; read as absent", member, object.type_name());
        return nullptr;
    }
    const auto it = object.find(member);
    if (it == object.end() || it->is_null()) return nullptr;
    // Points into `object`, so it is valid only while `object` lives and is not changed.
    return &*it;
}

// Called once Find has returned a value, so a missing or null member is not reported here. Numbers
// that do not fit are reported too, such as 2.5 or 3000000000 for a signed 32-bit integer.
void WrongType(const std::string& member, const Json& value, const char* expected) {
    // The value itself stays out of the log: it may be anything, a secret included.
    Platform::Log::Warning("Member \"{}\" is {} where {} was expected; read as absent", member,
                           value.type_name(), expected);
}

// Tries the three ways the JSON library stores a number. A value that fits returns from its
// branch; one that does not drops out of the chain to the shared warning at the end.
template <typename Integer>
std::optional<Integer> ReadInteger(const Json& object, const std::string& member, const char* expected) {
    const Json* value = Find(object, member);
    if (!value) return std::nullopt;
    using Limits = std::numeric_limits<Integer>;
    // Must come before the integer test: is_number_integer is true for unsigned values too, and
    // reading a large one as int64 would wrap it.
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(Limits::max())) return static_cast<Integer>(number);
    } else if (value->is_number_integer()) {
        const auto number = value->get<std::int64_t>();
        // For UInt32, -1 fails on the sign test. With 63 or more digits the upper test is skipped,
        // as an int64 cannot exceed such a type's maximum.
        if ((Limits::is_signed || number >= 0) && number >= static_cast<std::int64_t>(Limits::min()) &&
            (Limits::digits >= 63 || number <= static_cast<std::int64_t>(Limits::max())))
            return static_cast<Integer>(number);
    } else if (value->is_number_float()) {
        // For Int32 the limit is 2^31: 2147483647.0 is read, 2147483648.0 is not. The range is
        // tested first because casting an out-of-range double to an integer is undefined.
        const double number = value->get<double>();
        // The upper bound is exclusive: max() + 1 is exact as a double, max() itself may not be.
        if (std::trunc(number) == number && number >= static_cast<double>(Limits::min()) &&
            number < std::ldexp(1.0, Limits::digits))
            return static_cast<Integer>(number);
    }
    WrongType(member, *value, expected);
    return std::nullopt;
}

}  // namespace

// The result refers either into `response` or to a static empty object, so do not keep it from a
// temporary response. Callers can look members up without testing hasData first.
const Json& DataReader::Data(const APIResponse& response) {
    static const Json empty = Json::object();
    if (!response.hasData || !response.json.is_object()) return empty;
    const auto it = response.json.find("data");
    return it != response.json.end() && it->is_object() ? *it : empty;
}

std::optional<std::int32_t> DataReader::Int32(const Json& object, const std::string& member) {
    return ReadInteger<std::int32_t>(object, member, "a 32-bit integer");
}

std::optional<std::int64_t> DataReader::Int64(const Json& object, const std::string& member) {
    return ReadInteger<std::int64_t>(object, member, "a 64-bit integer");
}

std::optional<std::uint32_t> DataReader::UInt32(const Json& object, const std::string& member) {
    return ReadInteger<std::uint32_t>(object, member, "an unsigned 32-bit integer");
}

std::optional<double> DataReader::Double(const Json& object, const std::string& member) {
    const Json* value = Find(object, member);
    if (!value) return std::nullopt;
    // Whole numbers are converted, so 3 reads as 3.0; beyond 2^53 the result may be rounded.
    if (value->is_number()) return value->get<double>();
    WrongType(member, *value, "a number");
    return std::nullopt;
}

std::optional<bool> DataReader::Bool(const Json& object, const std::string& member) {
    const Json* value = Find(object, member);
    if (!value) return std::nullopt;
    // Numbers are not converted: 1 is a wrong type here, and Flag is the reader for those.
    if (value->is_boolean()) return value->get<bool>();
    WrongType(member, *value, "a boolean");
    return std::nullopt;
}

std::optional<std::string> DataReader::String(const Json& object, const std::string& member) {
    const Json* value = Find(object, member);
    if (!value) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    WrongType(member, *value, "a string");
    return std::nullopt;
}

// The fallback stands in for a missing, null, mistyped or out-of-range member alike; the overload
// without one tells absence from a value.
std::int32_t DataReader::Int32(const Json& object, const std::string& member, std::int32_t fallback) {
    return Int32(object, member).value_or(fallback);
}

std::int64_t DataReader::Int64(const Json& object, const std::string& member, std::int64_t fallback) {
    return Int64(object, member).value_or(fallback);
}

std::uint32_t DataReader::UInt32(const Json& object, const std::string& member, std::uint32_t fallback) {
    return UInt32(object, member).value_or(fallback);
}

double DataReader::Double(const Json& object, const std::string& member, double fallback) {
    return Double(object, member).value_or(fallback);
}

bool DataReader::Bool(const Json& object, const std::string& member, bool fallback) {
    return Bool(object, member).value_or(fallback);
}

std::string DataReader::String(const Json& object, const std::string& member, const std::string& fallback) {
    return String(object, member).value_or(fallback);
}

const Json* DataReader::Object(const Json& object, const std::string& member) {
    const Json* value = Find(object, member);
    if (!value) return nullptr;
    if (value->is_object()) return value;
    WrongType(member, *value, "an object");
    return nullptr;
}

const Json* DataReader::Array(const Json& object, const std::string& member) {
    const Json* value = Find(object, member);
    if (!value) return nullptr;
    if (value->is_array()) return value;
    WrongType(member, *value, "an array");
    return nullptr;
}

bool DataReader::Flag(const Json& object, const std::string& member) {
    const Json* value = Find(object, member);
    if (!value) return false;
    // A negative number counts as set. An unsigned value too large for int64 wraps, but never to
    // 0.
    if (value->is_number_integer() || value->is_number_unsigned()) return value->get<std::int64_t>() != 0;
    if (value->is_number_float()) {
        const double number = value->get<double>();
        // 1.0 is true and 0.0 false; 0.5 falls through to the warning.
        if (std::trunc(number) == number) return number != 0;
    }
    WrongType(member, *value, "an integer flag");
    return false;
}

}  // namespace Quarvel::API
