// SaveDatabase: the base of every saved record, holding the generic key/value list.
#pragma once

#include "persist/SaveDataReader.h"
#include "persist/SaveDataValue.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace Quarvel::SaveData {

struct SaveDatabase {
    std::vector<SaveDataValue> values;

    // Appends this record's members to object, in field order. A derived record calls its base first.
    void WriteJson(nlohmann::ordered_json& object) const;
    // Takes the members the reader has; the others keep their values.
    void ReadJson(const SaveDataReader& reader);
};

}  // namespace Quarvel::SaveData
