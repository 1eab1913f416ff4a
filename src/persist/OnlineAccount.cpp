// OnlineAccount: the JSON form of the signed-in account.
#include "persist/OnlineAccount.h"

// Maps the account's three members to JSON and back; reading leaves a field as it was when its
// member is missing or mistyped.
nlohmann::ordered_json OnlineAccount::ToJson() const {
    nlohmann::ordered_json object;
    object["name"] = name;
    object["userId"] = userId;
    object["token"] = "";
    return object;
}

void OnlineAccount::ReadJson(const Quarvel::SaveData::SaveDataReader& reader) {
    reader.Read("name", name);
    reader.Read("userId", userId);
    reader.Read("token", token);
}
