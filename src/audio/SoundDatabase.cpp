// SoundDatabase: reading the shipped sound table.
#include "audio/SoundDatabase.h"

#include "util/JsonRecord.h"

namespace Quarvel::Audio::Sounds {
namespace {

constexpr const char* kTable = "SoundDatabase";

}  // namespace

SoundDatabase SoundDatabase::FromJson(const nlohmann::json& document) {
    SoundDatabase database;
    const auto* sounds = JsonRecord::Array(document, "sounds", kTable);
    if (!sounds) return database;
    for (const auto& element : *sounds) {
        if (!JsonRecord::IsRecord(element, "sounds", kTable)) continue;
        Sound sound;
        JsonRecord::Read(element, "id", sound.id, kTable);
        JsonRecord::Read(element, "name", sound.name, kTable);
        JsonRecord::Read(element, "relativeVolume", sound.relativeVolume, kTable);
        if (const auto* variants = JsonRecord::Array(element, "sounds", kTable)) {
            for (const auto& item : *variants) {
                if (!JsonRecord::IsRecord(item, "sounds", kTable)) continue;
                SoundReference variant;
                JsonRecord::Read(item, "id", variant.id, kTable);
                JsonRecord::Read(item, "name", variant.name, kTable);
                JsonRecord::Read(item, "isLocalized", variant.isLocalized, kTable);
                JsonRecord::Read(item, "localeId", variant.localeId, kTable);
                JsonRecord::Read(item, "clipPath", variant.clipPath, kTable);
                sound.sounds.push_back(std::move(variant));
            }
        }
        database.sounds.push_back(std::move(sound));
    }
    return database;
}

}  // namespace Quarvel::Audio::Sounds
