// PlayerDatabase: the JSON form of the game's record, base members first.
#include "persist/PlayerDatabase.h"

#include "persist/SaveDataJson.h"

// Writes and reads the record under the same member names, the base's key/value list before the
// game's own settings and the account as a nested object.
void PlayerDatabase::WriteJson(nlohmann::ordered_json& object) const {
    SaveDatabase::WriteJson(object);
    object["localeId"] = localeId;
    object["musicVolume"] = Quarvel::SaveData::SaveDataJson::Float(musicVolume);
    object["soundVolume"] = Quarvel::SaveData::SaveDataJson::Float(soundVolume);
    object["reduceMotion"] = reduceMotion;
    object["reduceMotionChosen"] = reduceMotionChosen;
    object["online"] = online.ToJson();
}

void PlayerDatabase::ReadJson(const Quarvel::SaveData::SaveDataReader& reader) {
    SaveDatabase::ReadJson(reader);
    reader.Read("localeId", localeId);
    reader.Read("musicVolume", musicVolume);
    reader.Read("soundVolume", soundVolume);
    reader.Read("reduceMotion", reduceMotion);
    // Set first as the fallback for the read below: a file with reduceMotion true and no
    // reduceMotionChosen ends with both true.
    reduceMotionChosen = reduceMotion;
    reader.Read("reduceMotionChosen", reduceMotionChosen);
    if (auto account = reader.Object("online")) online.ReadJson(*account);
}
