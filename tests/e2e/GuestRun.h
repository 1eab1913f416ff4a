// GuestRun: a client run for a new guest made by the test on the real server and stored in a data
// folder of its own as the client stores its account, so the client starts signed in; and the
// guest's balances as the server keeps them, read afterwards on a connection of the test's.
#pragma once

#include "e2e/ClientRun.h"

#include "net/DataReader.h"
#include "persist/Player.h"
#include "platform/core/Settings.h"
#include "platform/storage/SecretStore.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace Testing {

class GuestRun : public ClientRun {
  protected:
    // A new guest, stored for the client; its data folder.
    std::string StoredGuest(const std::string& handle) {
        EXPECT_TRUE(Connect());
        guest = CreateGuest(handle);
        EXPECT_TRUE(guest.contains("userId") && guest.contains("token")) << guest.dump();
        API::Instance().Disconnect(false);
        const std::string dataDir = server.DataDir() + "/client/" + handle;
        std::filesystem::create_directories(dataDir);
        // The secret store keeps one set of secrets per data folder and is made for the folder of its
        // first use: made again here, so this guest's token lands where its client will look.
        Platform::Settings::Instance().Set("dataDir", dataDir);
        Platform::SecretStore::SetInstance(nullptr);
        Player saved(dataDir + "/savedata.qvd");
        saved.database.online.name = guest.value("name", "");
        saved.database.online.userId = guest["userId"].get<std::uint32_t>();
        saved.database.online.token = guest["token"].get<std::string>();
        EXPECT_TRUE(saved.Save());
        return dataDir;
    }

    // The guest's balances as the server keeps them.
    nlohmann::ordered_json ServerBalances() {
        EXPECT_TRUE(Connect());
        const auto auth = Request("account/auth", {{"userId", guest["userId"]}, {"token", guest["token"]}});
        EXPECT_TRUE(auth && !auth->isError) << (auth ? auth->raw : "");
        const auto loaded = Request("account/load", {{"accountId", guest["userId"]}});
        API::Instance().Disconnect(false);
        return loaded ? Quarvel::API::DataReader::Data(*loaded) : nlohmann::ordered_json::object();
    }

    nlohmann::json guest;
};

}  // namespace Testing
