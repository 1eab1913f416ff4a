// SaveDataReader: typed reads of one JSON object of the save file that never throw. A member that is
// missing leaves the field as it was (the new-record value); one of the wrong type does too, and is
// logged. Values are never logged: a member may hold a credential.
#pragma once

#include "persist/SaveDataValue.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace Quarvel::SaveData {

class SaveDataReader {
  public:
    // where names the object in log lines ("" for the file's top level, "online." for a member).
    SaveDataReader(const nlohmann::ordered_json& object, std::string where);

    void Read(const char* name, std::string& field) const;
    void Read(const char* name, bool& field) const;
    void Read(const char* name, std::int32_t& field) const;
    void Read(const char* name, std::uint32_t& field) const;
    void Read(const char* name, std::uint64_t& field) const;
    void Read(const char* name, float& field) const;
    void Read(const char* name, SaveDataValue::DateTime& field) const;

    // A reader of the member when it is an object; nothing when it is missing or mistyped (logged).
    std::optional<SaveDataReader> Object(const char* name) const;
    // The member when it is an array; null when it is missing or mistyped (logged).
    const nlohmann::ordered_json* Array(const char* name) const;

    // For entries of an array: a reader of element when it is an object, else nothing (logged).
    std::optional<SaveDataReader> Element(const nlohmann::ordered_json& element,
                                          const std::string& name) const;

  private:
    // The member, or null when it is missing.
    const nlohmann::ordered_json* Find(const char* name) const;
    void Mistyped(const char* name, const nlohmann::ordered_json& value, const char* expected) const;
    template <typename Integer>
    void ReadInteger(const char* name, Integer& field) const;

    const nlohmann::ordered_json& object;
    std::string where;
};

}  // namespace Quarvel::SaveData
