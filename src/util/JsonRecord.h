// JsonRecord: tolerant reading of the shipped data tables. A member that is missing keeps the
// record's default; one of the wrong type is logged, naming the table, and keeps the default too.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quarvel {

class JsonRecord {
  public:
    // The parsed file, or none when it is absent or is not JSON (the latter is logged).
    static std::optional<nlohmann::json> LoadFile(const std::string& path, std::string_view table);

    static void Read(const nlohmann::json& object, const char* key, std::int32_t& out,
                     std::string_view table);
    static void Read(const nlohmann::json& object, const char* key, float& out, std::string_view table);
    static void Read(const nlohmann::json& object, const char* key, bool& out, std::string_view table);
    static void Read(const nlohmann::json& object, const char* key, std::string& out, std::string_view table);

    // The member as an array, or none when it is missing (silently) or not an array (logged).
    static const nlohmann::json* Array(const nlohmann::json& object, const char* key, std::string_view table);
    // Whether an array element is an object; other elements are logged and skipped by the caller.
    static bool IsRecord(const nlohmann::json& element, const char* arrayKey, std::string_view table);
};

}  // namespace Quarvel
