// JsonRecord: tolerant reading of the shipped data tables.
#include "util/JsonRecord.h"

#include "platform/core/Log.h"

#include <fstream>
#include <limits>

namespace Quarvel {
namespace {

// An explicit null counts as missing, and so does any member of a value that is not an object;
// neither is logged. The pointer leads into object, so it must not outlive it.
const nlohmann::json* Member(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return (it == object.end() || it->is_null()) ? nullptr : &*it;
}

// Only logs. The default survives because the readers return without touching out.
void Mistyped(std::string_view table, const char* key, const char* expected) {
    Platform::Log::Warning("{}: member \"{}\" is not {}; using the default", table, key, expected);
}

}  // namespace

std::optional<nlohmann::json> JsonRecord::LoadFile(const std::string& path, std::string_view table) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next check
    // catches, instead of a throw.
    nlohmann::json document = nlohmann::json::parse(file, nullptr, false);
    if (document.is_discarded()) {
        Platform::Log::Error("{} at {} is not valid JSON; using an empty table", table, path);
        return std::nullopt;
    }
    return document;
}

// Only whole numbers count: 5 is read, while 5.0 is stored as a floating-point value and gets the
// warning.
void JsonRecord::Read(const nlohmann::json& object, const char* key, std::int32_t& out,
                      std::string_view table) {
    const auto* value = Member(object, key);
    if (!value) return;
    if (value->is_number_integer()) {
        constexpr auto low = std::numeric_limits<std::int32_t>::min();
        constexpr auto high = std::numeric_limits<std::int32_t>::max();
        // Unsigned values are compared as unsigned. Read as signed, 18446744073709551615 would
        // turn into -1 and seem to fit. A value such as 3000000000 is above 2147483647, so it is
        // logged and out keeps its default.
        const bool fits = value->is_number_unsigned()
                              ? value->get<std::uint64_t>() <= static_cast<std::uint64_t>(high)
                              : value->get<std::int64_t>() >= low && value->get<std::int64_t>() <= high;
        if (fits) {
            out = static_cast<std::int32_t>(value->get<std::int64_t>());
            return;
        }
    }
    Mistyped(table, key, "a 32-bit whole number");
}

// Takes whole numbers as well, so a table may write 3 for 3.0.
void JsonRecord::Read(const nlohmann::json& object, const char* key, float& out, std::string_view table) {
    const auto* value = Member(object, key);
    if (!value) return;
    if (value->is_number()) {
        out = value->get<float>();
        return;
    }
    Mistyped(table, key, "a number");
}

// Numbers are not converted: a 0 or 1 is logged and the default stays.
void JsonRecord::Read(const nlohmann::json& object, const char* key, bool& out, std::string_view table) {
    const auto* value = Member(object, key);
    if (!value) return;
    if (value->is_boolean()) {
        out = value->get<bool>();
        return;
    }
    Mistyped(table, key, "a boolean");
}

// An empty text is still a text and replaces the default; a number is not turned into one.
void JsonRecord::Read(const nlohmann::json& object, const char* key, std::string& out,
                      std::string_view table) {
    const auto* value = Member(object, key);
    if (!value) return;
    if (value->is_string()) {
        out = value->get<std::string>();
        return;
    }
    Mistyped(table, key, "a text");
}

// An empty array comes back as a valid pointer, so null means missing or mistyped, not empty. The
// pointer is good only as long as object is.
const nlohmann::json* JsonRecord::Array(const nlohmann::json& object, const char* key,
                                        std::string_view table) {
    const auto* value = Member(object, key);
    if (!value) return nullptr;
    if (value->is_array()) return value;
    Mistyped(table, key, "an array");
    return nullptr;
}

// Judges one element at a time, so a bad entry need not cost the rest of the array.
bool JsonRecord::IsRecord(const nlohmann::json& element, const char* arrayKey, std::string_view table) {
    if (element.is_object()) return true;
    Platform::Log::Warning("{}: an element of \"{}\" is not an object; skipped", table, arrayKey);
    return false;
}

}  // namespace Quarvel
