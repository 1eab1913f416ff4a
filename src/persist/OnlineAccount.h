// OnlineAccount: the account signed in on this device, as the save file keeps it.
#pragma once

#include "persist/SaveDataReader.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

struct OnlineAccount {
    std::string name;
    std::uint32_t userId = 0;
    // Issued by the server at login or account creation; lets the client sign in without the password.
    std::string token;

    bool loggedIn() const { return userId != 0 && !token.empty(); }

    // The file's form. The token is always written empty: it lives in the secret store.
    nlohmann::ordered_json ToJson() const;
    // Takes the members the reader has, including a token that an older file holds in the clear.
    void ReadJson(const Quarvel::SaveData::SaveDataReader& reader);
};
