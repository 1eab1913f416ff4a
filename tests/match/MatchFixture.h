// MatchFixture: a match on the shipped phone scene. The server link runs on a fake socket, HTTPS on a
// fake client, sounds on the silent backend (every clip ends at once) and the clock is fake; the test
// plays the server by pushing frames and answering requests, and looks at the screens through the UI
// driver.
#pragma once

#include "app/GameComponents.h"
#include "http/FakeHttpsClient.h"
#include "match/GameManager.h"
#include "net/API.h"
#include "net/FakeSocketFactory.h"
#include "storage/TempFolder.h"
#include "support/FakeTime.h"
#include "support/LogCapture.h"

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "persist/Player.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "platform/render/FrameLoop.h"
#include "platform/render/HeadlessRenderer.h"
#include "platform/storage/MemorySecretStore.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/UiScene.h"
#include "shell/UIManager.h"
#include "social/ProfileManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace Testing {

class MatchFixture : public ::testing::Test {
  public:
    static constexpr std::int64_t LocalId = 5;
    static constexpr std::int64_t GameId = 41;

    void SetUp() override {
        time = FakeTime::Install();
        Platform::Settings::Instance().Set("dataDir", folder.Path());
        Platform::SecretStore::SetInstance(std::make_shared<Platform::MemorySecretStore>());
        Platform::HttpsClient::Set(https);
        Platform::AudioBackend::Set(std::make_shared<Platform::SilentAudioBackend>());
        Player::Instance().database.online.userId = LocalId;
        Player::Instance().database.online.name = "QuizWizard";

        RegisterGameComponents();
        scene.GetCanvas().SetScreenSize(1080, 1920);
        ASSERT_TRUE(scene.Load(Platform::Paths::Asset("ui/scenes/mobile.json")));
        loop.onFrame = [](double seconds) {
            Quarvel::Audio::Sounds::SoundManager::Instance().Update(seconds);
            Quarvel::Audio::Music::MusicManager::Instance().Update(seconds);
        };

        Quarvel::API::API::Instance().SetSocketFactory(sockets);
        Quarvel::API::API::Instance().Connect("wss://127.0.0.1:9443", true);
        sockets->Last()->Open();
        Trivia::GameManager::Instance();
        Frames(0.2);
    }
    void TearDown() override {
        Platform::HttpsClient::Set(nullptr);
        Platform::SecretStore::SetInstance(nullptr);
    }

    static Trivia::GameManager& Match() { return Trivia::GameManager::Instance(); }

    // Frames of fake time; the server answers the heartbeat, so long waits keep the connection.
    void Frames(double seconds, double step = 0.05) {
        for (double done = 0; done < seconds - 1e-9; done += step) {
            sockets->Last()->Receive("pong");
            time->Advance(std::chrono::milliseconds(static_cast<int>(step * 1000)));
            loop.RunFrame(step);
        }
    }
    // A push from the server, then time for what it starts.
    void Push(const std::string& type, const nlohmann::json& data, double seconds = 1) {
        nlohmann::json frame = {{"type", type}};
        if (!data.is_null()) frame["data"] = data;
        sockets->Last()->Receive(frame.dump());
        Frames(seconds);
    }
    // The requests of this type sent so far, oldest first.
    std::vector<nlohmann::json> Sent(const std::string& type) const {
        std::vector<nlohmann::json> found;
        for (const auto& text : sockets->Last()->Sent()) {
            auto frame = nlohmann::json::parse(text, nullptr, false);
            if (frame.is_object() && frame.value("type", "") == type) found.push_back(frame);
        }
        return found;
    }
    // Answers the last request of this type with `reply` (its "type", "error" and "data").
    void Reply(const std::string& type, nlohmann::json reply, double seconds = 1) {
        const auto sent = Sent(type);
        ASSERT_FALSE(sent.empty()) << "no " << type << " was sent";
        reply["id"] = sent.back()["id"];
        sockets->Last()->Receive(reply.dump());
        Frames(seconds);
    }
    // The signed-in player's profile, loaded from the server.
    std::shared_ptr<Profile> SignIn(nlohmann::json record = {}) {
        std::shared_ptr<Profile> local;
        ProfileManager::Instance().GetProfile(
            LocalId, [&](std::shared_ptr<Profile> p) { local = p; }, true, true);
        record["id"] = LocalId;
        if (!record.contains("name")) record["name"] = "QuizWizard";
        Reply("account/load", {{"type", "account/loaded"}, {"data", record}});
        return local;
    }
    std::int64_t Now() const { return time->UnixMillis(); }

    static nlohmann::json Question(std::int32_t id, std::int64_t due, std::int32_t round = 1) {
        return {{"round", round},
                {"timer", due},
                {"bonus", false},
                {"category", {{"id", 3}, {"title_en", "Science"}, {"desc_en", "All of it"}}},
                {"topic", {{"id", 30}, {"title_en", "Space"}}},
                {"question",
                 {{"id", id},
                  {"content_en", "Which planet is largest?"},
                  {"hasImage", 0},
                  {"hasFact", 1},
                  {"fact_en", "It could hold 1,300 Earths."}}},
                {"answers",
                 {{{"id", 1}, {"content_en", "Jupiter"}, {"correct", 1}},
                  {{"id", 2}, {"content_en", "Mars"}, {"correct", 0}},
                  {{"id", 3}, {"content_en", "Venus"}, {"correct", 0}},
                  {{"id", 4}, {"content_en", "Mercury"}, {"correct", 0}}}}};
    }
    // "game/started" for a Battle match of the local player and two bots.
    void StartBattle(int mode = 1) {
        Push("game/started", {{"id", GameId},
                              {"mode", mode},
                              {"players",
                               {{{"id", LocalId}, {"handle", "QuizWizard"}, {"bot", false}},
                                {{"id", 901}, {"handle", "Nova"}, {"bot", true}},
                                {{"id", 902}, {"handle", "Pip"}, {"bot", true}}}}});
    }

    TempFolder folder;
    std::shared_ptr<FakeTime> time;
    std::shared_ptr<FakeHttpsClient> https = std::make_shared<FakeHttpsClient>();
    std::shared_ptr<FakeSocketFactory> sockets = std::make_shared<FakeSocketFactory>();
    Platform::UiScene scene;
    Platform::HeadlessRenderer renderer{1080, 1920};
    Platform::FrameLoop loop{scene.GetCanvas(), renderer};
    Platform::UiDriver driver{scene};
    LogCapture log;
};

}  // namespace Testing
