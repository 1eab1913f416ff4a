// SoundDatabase: reading the shipped sound table.
#include "audio/SoundDatabase.h"

#include "util/JsonRecord.h"

namespace Quarvel::Audio::Sounds {
namespace {

// Turns parsed JSON into Sound records in two levels: FromJson walks the outer "sounds" array, and
// SoundFromJson reads one sound's fields and then its own nested "sounds" array of variants.
// Elements that fail the record check are skipped, so an index in the result can differ from the
// index in the file.
constexpr const char* kTable = "SoundDatabase";

}  // namespace

SoundDatabase SoundDatabase::FromJson(const nlohmann::json& document) {
    SoundDatabase database;
    const auto* sounds = JsonRecord::Array(document, "sounds", kTable);
    if (!sounds) return database;
    for (const auto& element : *sounds) {
        if (!JsonRecord::IsRecord(element, "sounds", kTable)) continue;
        database.sounds.push_back(SoundFromJson(element, kTable));
    }
    return database;
}

// The table name is a parameter because layout records are read through here too, under a name
// other than kTable.
Sound SoundDatabase::SoundFromJson(const nlohmann::json& record, std::string_view table) {
    Sound sound;
    JsonRecord::Read(record, "id", sound.id, table);
    JsonRecord::Read(record, "name", sound.name, table);
    JsonRecord::Read(record, "relativeVolume", sound.relativeVolume, table);
    if (const auto* variants = JsonRecord::Array(record, "sounds", table)) {
        for (const auto& item : *variants) {
            if (!JsonRecord::IsRecord(item, "sounds", table)) continue;
            SoundReference variant;
            JsonRecord::Read(item, "id", variant.id, table);
            JsonRecord::Read(item, "name", variant.name, table);
            JsonRecord::Read(item, "isLocalized", variant.isLocalized, table);
            JsonRecord::Read(item, "localeId", variant.localeId, table);
            JsonRecord::Read(item, "clipPath", variant.clipPath, table);
            sound.sounds.push_back(std::move(variant));
        }
    }
    return sound;
}

}  // namespace Quarvel::Audio::Sounds
