// SaveDataJson: the JSON forms of the save file's floats and date-times.
#pragma once

#include "persist/SaveDataValue.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace Quarvel::SaveData {

class SaveDataJson {
  public:
    // The float as the shortest decimal that reads back as the same float (0.7, not 0.699999988).
    static nlohmann::ordered_json Float(float value);
    // ISO 8601 in UTC with milliseconds: "2026-01-01T12:00:00.000Z".
    static std::string DateTimeText(SaveDataValue::DateTime value);
    // Reads DateTimeText's form (the "Z" may be missing); nothing for any other text.
    static std::optional<SaveDataValue::DateTime> ParseDateTime(const std::string& text);
};

}  // namespace Quarvel::SaveData
