// SaveDataReader: tolerant typed reads with a warning for each mistyped member.
#include "persist/SaveDataReader.h"

#include "persist/SaveDataJson.h"
#include "platform/core/Log.h"

#include <cmath>
#include <limits>

namespace Quarvel::SaveData {

// Looks up members by name and assigns a field only after the JSON value's type and range have
// been checked. The Read overloads share Find for the lookup and Mistyped for the warning, while
// Object and Element make nested readers whose where carries the path so far. A reader refers to
// the parsed JSON without copying it, so that JSON must outlive the reader, its nested readers and
// the pointers Array returns.
SaveDataReader::SaveDataReader(const nlohmann::ordered_json& object, std::string where)
    : object(object), where(std::move(where)) {}

const nlohmann::ordered_json* SaveDataReader::Find(const char* name) const {
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

// Joins where and name into the full path: with "online." and "userId" the line speaks of
// online.userId. Only the value's type name is logged.
void SaveDataReader::Mistyped(const char* name, const nlohmann::ordered_json& value,
                              const char* expected) const {
    Platform::Log::Warning("SaveData member {}{} is {} instead of {}; using the new-record value", where,
                           name, value.type_name(), expected);
}

void SaveDataReader::Read(const char* name, std::string& field) const {
    const auto* value = Find(name);
    if (!value) return;
    if (value->is_string()) {
        field = value->get<std::string>();
    } else {
        Mistyped(name, *value, "a string");
    }
}

void SaveDataReader::Read(const char* name, bool& field) const {
    const auto* value = Find(name);
    if (!value) return;
    if (value->is_boolean()) {
        field = value->get<bool>();
    } else {
        Mistyped(name, *value, "a boolean");
    }
}

// Takes each of the library's three number forms on its own terms; a value that fails its range
// check falls out of the chain to the warning at the end.
template <typename Integer>
void SaveDataReader::ReadInteger(const char* name, Integer& field) const {
    const auto* value = Find(name);
    if (!value) return;
    using Limits = std::numeric_limits<Integer>;
    // Must be tested before is_number_integer, which is also true for unsigned values.
    if (value->is_number_unsigned()) {
        auto number = value->get<std::uint64_t>();
        // 3000000000 fits a uint32 field but exceeds 2147483647, so an int32 field keeps its
        // value.
        if (number <= static_cast<std::uint64_t>(Limits::max())) {
            field = static_cast<Integer>(number);
            return;
        }
    } else if (value->is_number_integer()) {
        auto number = value->get<std::int64_t>();
        // Negative numbers skip the upper check, where the cast to unsigned would make them huge.
        // For unsigned fields the minimum is 0, so -1 is refused here.
        if (number >= static_cast<std::int64_t>(Limits::min()) &&
            (number < 0 || static_cast<std::uint64_t>(number) <= static_cast<std::uint64_t>(Limits::max()))) {
            field = static_cast<Integer>(number);
            return;
        }
    } else if (value->is_number_float()) {
        // 3.0 is a whole number written by a tool that knows only doubles.
        double number = value->get<double>();
        // The upper bound is 2 to the power of digits, exact as a double and therefore exclusive.
        // The maximum of uint64 would round up to 2^64 as a double, and a <= test would let that
        // value into a cast it overflows. NaN fails the trunc comparison.
        if (std::trunc(number) == number && number >= static_cast<double>(Limits::min()) &&
            number < std::ldexp(1.0, Limits::digits)) {
            field = static_cast<Integer>(number);
            return;
        }
    }
    Mistyped(name, *value, "a whole number in range");
}

void SaveDataReader::Read(const char* name, std::int32_t& field) const {
    ReadInteger(name, field);
}
void SaveDataReader::Read(const char* name, std::uint32_t& field) const {
    ReadInteger(name, field);
}
void SaveDataReader::Read(const char* name, std::uint64_t& field) const {
    ReadInteger(name, field);
}

// Whole numbers are accepted too, so a volume written as 1 reads as 1.0; 1e39 is reported.
void SaveDataReader::Read(const char* name, float& field) const {
    const auto* value = Find(name);
    if (!value) return;
    // A double beyond the float range has no float value to take.
    if (value->is_number() && std::fabs(value->get<double>()) <= std::numeric_limits<float>::max()) {
        field = static_cast<float>(value->get<double>());
    } else {
        Mistyped(name, *value, "a number in the float range");
    }
}

void SaveDataReader::Read(const char* name, SaveDataValue::DateTime& field) const {
    const auto* value = Find(name);
    if (!value) return;
    if (value->is_string()) {
        if (auto parsed = SaveDataJson::ParseDateTime(value->get<std::string>())) {
            field = *parsed;
            return;
        }
    }
    // Reached both by values that are not strings and by strings ParseDateTime refuses.
    Mistyped(name, *value, "a date-time text");
}

std::optional<SaveDataReader> SaveDataReader::Object(const char* name) const {
    const auto* value = Find(name);
    if (!value) return std::nullopt;
    return Element(*value, where + name + ".");
}

const nlohmann::ordered_json* SaveDataReader::Array(const char* name) const {
    const auto* value = Find(name);
    if (!value) return nullptr;
    if (value->is_array()) return value;
    Mistyped(name, *value, "an array");
    return nullptr;
}

// Uses name as the complete path and does not put where in front, so callers pass the prefix
// themselves, ending in a dot.
std::optional<SaveDataReader> SaveDataReader::Element(const nlohmann::ordered_json& element,
                                                      const std::string& name) const {
    if (element.is_object()) return SaveDataReader(element, name);
    // The dot that serves as prefix for members is dropped here: "values[2]." is logged as
    // values[2].
    Platform::Log::Warning("SaveData member {} is {} instead of an object; using the new-record value",
                           name.ends_with('.') ? name.substr(0, name.size() - 1) : name, element.type_name());
    return std::nullopt;
}

}  // namespace Quarvel::SaveData
