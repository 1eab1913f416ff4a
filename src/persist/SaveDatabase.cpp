// SaveDatabase: the JSON form of the key/value list.
#include "persist/SaveDatabase.h"

#include "persist/SaveDataJson.h"

namespace Quarvel::SaveData {

// Stores the key/value list as an array of objects under "values" and rebuilds it in file order.
// The order matters, as lookups by key take the first match.
void SaveDatabase::WriteJson(nlohmann::ordered_json& object) const {
    // An explicit array makes an empty list [] rather than null, which the reader would report as
    // mistyped.
    auto entries = nlohmann::ordered_json::array();
    for (const auto& value : values) {
        nlohmann::ordered_json entry;
        entry["key"] = value.key;
        entry["s"] = value.s;
        entry["b"] = value.b;
        entry["n"] = value.n;
        entry["f"] = SaveDataJson::Float(value.f);
        entry["dt"] = SaveDataJson::DateTimeText(value.dt);
        entries.push_back(std::move(entry));
    }
    object["values"] = std::move(entries);
}

void SaveDatabase::ReadJson(const SaveDataReader& reader) {
    const auto* entries = reader.Array("values");
    if (!entries) return;
    // Cleared only once an array is found, so a missing or mistyped one leaves the list alone.
    values.clear();
    for (std::size_t i = 0; i < entries->size(); ++i) {
        auto entryReader = reader.Element((*entries)[i], "values[" + std::to_string(i) + "].");
        if (!entryReader) continue;
        // A fresh value per entry, so that absent fields get defaults and not the previous entry's
        // data.
        SaveDataValue value;
        entryReader->Read("key", value.key);
        entryReader->Read("s", value.s);
        entryReader->Read("b", value.b);
        entryReader->Read("n", value.n);
        entryReader->Read("f", value.f);
        entryReader->Read("dt", value.dt);
        values.push_back(std::move(value));
    }
}

}  // namespace Quarvel::SaveData
