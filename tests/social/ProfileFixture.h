// ProfileFixture: the server link on a fake socket, HTTPS on a fake client, the fake clock, and a save
// record signed in as player 7 in a folder of the test's own.
#pragma once

#include "http/FakeHttpsClient.h"
#include "http/TestPicture.h"
#include "net/API.h"
#include "net/FakeSocketFactory.h"
#include "persist/Player.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Settings.h"
#include "platform/storage/MemorySecretStore.h"
#include "social/ProfileManager.h"
#include "support/LogCapture.h"
#include "storage/TempFolder.h"
#include "support/FakeTime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Testing {

class ProfileFixture : public ::testing::Test {
  protected:
    static constexpr std::int64_t LocalId = 7;

    void SetUp() override {
        time = FakeTime::Install();
        Platform::Settings::Instance().Set("dataDir", folder.Path());
        Platform::SecretStore::SetInstance(std::make_shared<Platform::MemorySecretStore>());
        Platform::HttpsClient::Set(https);
        Player::Instance().database.online.userId = LocalId;

        Quarvel::API::API::Instance().SetSocketFactory(sockets);
        Quarvel::API::API::Instance().Connect("wss://127.0.0.1:9443", true);
        sockets->Last()->Open();
        Drain();
    }
    void TearDown() override {
        Platform::HttpsClient::Set(nullptr);
        Platform::SecretStore::SetInstance(nullptr);
    }

    static ProfileManager& Manager() { return ProfileManager::Instance(); }

    static void Drain() {
        while (Platform::MainThreadQueue::Instance().Drain() > 0) {
        }
    }

    // What was sent on the socket, parsed.
    std::vector<nlohmann::json> Sent() const {
        std::vector<nlohmann::json> frames;
        for (const auto& text : sockets->Last()->Sent()) frames.push_back(nlohmann::json::parse(text));
        return frames;
    }

    // Answers the last request sent with `data` (or with the error code).
    void Reply(const nlohmann::json& data) {
        const auto request = Sent().back();
        nlohmann::json reply = {{"id", request["id"]}, {"type", "account/loaded"}, {"data", data}};
        sockets->Last()->Receive(reply.dump());
        Drain();
    }
    void ReplyError(const std::string& code) {
        const auto request = Sent().back();
        sockets->Last()->Receive(nlohmann::json({{"id", request["id"]}, {"error", code}}).dump());
        Drain();
    }

    TempFolder folder;
    std::shared_ptr<FakeTime> time;
    std::shared_ptr<FakeSocketFactory> sockets = std::make_shared<FakeSocketFactory>();
    std::shared_ptr<FakeHttpsClient> https = std::make_shared<FakeHttpsClient>();
    LogCapture log;
};

}  // namespace Testing
