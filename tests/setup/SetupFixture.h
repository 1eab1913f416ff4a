// SetupFixture: a live window scene on the fake clock (with the shipped message box), the server link on
// a fake socket, HTTPS on a fake client, and a signed-in player (id 7) whose own profile has been loaded.
// Requests are read off the socket and answered by the test.
#pragma once

#include "http/FakeHttpsClient.h"
#include "net/API.h"
#include "net/FakeSocketFactory.h"
#include "persist/Player.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Settings.h"
#include "platform/storage/MemorySecretStore.h"
#include "shell/WindowScene.h"
#include "social/ProfileManager.h"
#include "storage/TempFolder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Testing {

class SetupFixture : public ::testing::Test {
  protected:
    static constexpr std::int64_t LocalId = 7;

    void SetUp() override {
        Platform::Settings::Instance().Set("dataDir", folder.Path());
        Platform::SecretStore::SetInstance(std::make_shared<Platform::MemorySecretStore>());
        Player::Instance().database.online.userId = LocalId;
        Platform::HttpsClient::Set(https);
        Quarvel::API::API::Instance().SetSocketFactory(sockets);
        Quarvel::API::API::Instance().Connect("wss://127.0.0.1:9443", true);
        sockets->Last()->Open();
        Drain();
        scene.LoadShipped("Message.json");

        ProfileManager::Instance().GetProfile(LocalId, nullptr, false, true);
        Answer(
            "account/loaded",
            {{"id", LocalId}, {"name", "Kestrel"}, {"tickets", 5}, {"lastTicket", "2026-01-01T00:00:00Z"}});
        ASSERT_TRUE(Local()) << "the local profile loaded";
    }
    void TearDown() override {
        Platform::HttpsClient::Set(nullptr);
        Platform::SecretStore::SetInstance(nullptr);
    }

    static std::shared_ptr<Profile> Local() { return ProfileManager::Instance().LocalProfile(); }

    static void Drain() {
        while (Platform::MainThreadQueue::Instance().Drain() > 0) {
        }
    }

    // Every request sent so far, parsed (the heartbeat left out).
    std::vector<nlohmann::json> Sent() const {
        std::vector<nlohmann::json> frames;
        for (const auto& text : sockets->Last()->Sent()) {
            if (text != "ping") frames.push_back(nlohmann::json::parse(text));
        }
        return frames;
    }
    // The requests of one type, oldest first.
    std::vector<nlohmann::json> Sent(const std::string& type) const {
        std::vector<nlohmann::json> frames;
        for (auto& frame : Sent()) {
            if (frame.value("type", "") == type) frames.push_back(frame);
        }
        return frames;
    }

    // Answers the last request sent with a reply of that type (and data), or with an error code.
    void Answer(const std::string& type, const nlohmann::json& data = nullptr) {
        nlohmann::json reply = {{"id", Sent().back()["id"]}, {"type", type}};
        if (!data.is_null()) reply["data"] = data;
        Receive(reply);
    }
    void Refuse(const std::string& error) { Receive({{"id", Sent().back()["id"]}, {"error", error}}); }
    void Receive(const nlohmann::json& frame) {
        sockets->Last()->Receive(frame.dump());
        Drain();
    }

    // Frames on the fake clock, the heartbeat answered as the server would.
    void Run(double seconds) {
        for (double left = seconds; left > 1e-9; left -= 1) {
            scene.Run(left < 1 ? left : 1);
            sockets->Last()->Receive("pong");
            Drain();
        }
    }

    bool IsOpen(const std::string& id) {
        auto* window = scene.Manager().GetWindow(id);
        return window && window->Active();
    }

    TempFolder folder;
    WindowScene scene;
    std::shared_ptr<FakeHttpsClient> https = std::make_shared<FakeHttpsClient>();
    std::shared_ptr<FakeSocketFactory> sockets = std::make_shared<FakeSocketFactory>();
    LogCapture log;
};

}  // namespace Testing
