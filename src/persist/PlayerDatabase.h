// PlayerDatabase: the game's saved record: volumes and the account signed in on this device.
#pragma once

#include "persist/OnlineAccount.h"
#include "persist/SaveData.h"
#include "persist/SaveDatabase.h"

#include <cstdint>

struct PlayerDatabase : Quarvel::SaveData::SaveDatabase {
    // Reserved: kept in the file, not used by the client.
    std::int32_t localeId = 0;
    // Volume factors, 1 = full; the options screen sets them.
    float musicVolume = 1;
    float soundVolume = 1;
    // Animations end at once and fades become cuts; older files without it read as off.
    bool reduceMotion = false;
    // Whether the player has set reduceMotion; until then the desktop's preference decides. Older
    // files read as set when reduceMotion is on, as only the player could have turned it on.
    bool reduceMotionChosen = false;
    OnlineAccount online;

    void WriteJson(nlohmann::ordered_json& object) const;
    void ReadJson(const Quarvel::SaveData::SaveDataReader& reader);
};

namespace Quarvel::SaveData {

// The holder of the player's record is Player, so that one object owns the save file however it
// is reached.
template <>
SaveData<PlayerDatabase>& SaveData<PlayerDatabase>::Instance();

}  // namespace Quarvel::SaveData
