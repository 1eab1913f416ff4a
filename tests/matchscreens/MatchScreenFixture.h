// MatchScreenFixture: the shipped question, post-game, level-up, message and loading windows in a live
// canvas on the fake clock; the server link on a fake socket; a silent audio backend whose every clip
// lasts half a second; and the signed-in player 7 loaded as the local profile.
#pragma once

#include "http/FakeHttpsClient.h"
#include "net/FakeSocketFactory.h"
#include "shell/WindowScene.h"
#include "storage/TempFolder.h"
#include "support/LogCapture.h"

#include "audio/SoundManager.h"
#include "match/GameManager.h"
#include "match/TriviaQuestion.h"
#include "match/screens/GameQuestionWindow.h"
#include "match/screens/MatchScreenComponents.h"
#include "net/API.h"
#include "persist/Player.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpsClient.h"
#include "platform/storage/MemorySecretStore.h"
#include "social/ProfileManager.h"
#include "store/StoreComponents.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Testing {

class MatchScreenFixture : public ::testing::Test {
  protected:
    static constexpr std::int64_t LocalId = 7;
    static constexpr std::int64_t GameId = 42;

    void SetUp() override {
        Platform::AudioBackend::Set(std::make_shared<Platform::SilentAudioBackend>(
            [](const std::string&) -> std::optional<double> { return 0.5; }));
        scene = std::make_unique<WindowScene>();
        scene->loop.onFrame = [this](double seconds) {
            Quarvel::Audio::Sounds::SoundManager::Instance().Update(seconds);
            // The server answers the heartbeat, so long runs on the fake clock keep their connection.
            if (sockets->Count() > 0) sockets->Last()->Receive("pong");
        };
        Platform::Settings::Instance().Set("dataDir", folder.Path());
        Platform::SecretStore::SetInstance(std::make_shared<Platform::MemorySecretStore>());
        Platform::HttpsClient::Set(https);
        Player::Instance().database.online.userId = LocalId;
        Quarvel::API::API::Instance().SetSocketFactory(sockets);
        Quarvel::API::API::Instance().Connect("wss://127.0.0.1:9443", true);
        sockets->Last()->Open();
        Drain();

        RegisterMatchScreenComponents();
        RegisterStoreComponents();
        for (const char* file : {"BattleQuestion.json", "VersusQuestion.json", "GamePostGame.json",
                                 "LevelUp.json", "StoreModalBoosters.json", "Message.json", "Loading.json"}) {
            scene->LoadShipped(file);
        }
        // The menu group and its main menu, where the match screens lead back to.
        auto& menus = scene->Add("MainSafeArea");
        scene->Add("MainMenu", menus);
        scene->Run(0.125);  // the manager builds its tree; every window starts closed

        auto& game = Trivia::GameManager::Instance();
        game.gameId = GameId;
        game.gameMode = GameMode::Battle;
        game.gameScore = 0;
        game.pointEntries.clear();
        LoadLocalProfile(nlohmann::json::object());
    }
    void TearDown() override {
        Platform::HttpsClient::Set(nullptr);
        Platform::SecretStore::SetInstance(nullptr);
    }

    // The signed-in player's record: 200 gems, 500 logic, no boosters, unless `fields` says otherwise.
    std::shared_ptr<Profile> LoadLocalProfile(const nlohmann::json& fields) {
        nlohmann::json data = {{"id", LocalId}, {"name", "Ada"}, {"exp", 0},
                               {"gems", 200},   {"logic", 500},  {"skips", 0},
                               {"surveys", 0},  {"reduces", 0},  {"retries", 0}};
        if (fields.is_object()) data.update(fields);
        std::shared_ptr<Profile> loaded;
        ProfileManager::Instance().GetProfile(
            LocalId, [&](std::shared_ptr<Profile> p) { loaded = std::move(p); }, true, true);
        Reply("account/loaded", data);
        return loaded;
    }

    static void Drain() {
        while (Platform::MainThreadQueue::Instance().Drain() > 0) {
        }
    }

    std::vector<nlohmann::json> Sent() const {
        std::vector<nlohmann::json> frames;
        for (const auto& text : sockets->Last()->Sent()) {
            if (!text.empty() && text.front() == '{')
                frames.push_back(nlohmann::json::parse(text));  // not "ping"
        }
        return frames;
    }
    std::vector<nlohmann::json> SentOfType(const std::string& type) const {
        std::vector<nlohmann::json> found;
        for (const auto& frame : Sent()) {
            if (frame.value("type", "") == type) found.push_back(frame);
        }
        return found;
    }
    // Answers the request `request` (by default the last one sent).
    void Reply(const std::string& type, const nlohmann::json& data,
               std::optional<nlohmann::json> request = {}) {
        const auto to = request ? *request : Sent().back();
        sockets->Last()->Receive(nlohmann::json({{"id", to["id"]}, {"type", type}, {"data", data}}).dump());
        Drain();
    }
    void ReplyError(const std::string& code, std::optional<nlohmann::json> request = {}) {
        const auto to = request ? *request : Sent().back();
        sockets->Last()->Receive(nlohmann::json({{"id", to["id"]}, {"error", code}}).dump());
        Drain();
    }

    // A question with these answers (text, right?) and ids 100, 101, …; picture questions ask for one.
    static std::shared_ptr<TriviaQuestion> Question(const std::vector<std::pair<std::string, bool>>& answers,
                                                    std::int32_t id = 1, bool picture = false) {
        auto category = std::make_shared<TriviaCategory>();
        category->name = "Science";
        auto topic = std::make_shared<TriviaTopic>();
        topic->name = "Planets";
        topic->category = category;
        auto question = std::make_shared<TriviaQuestion>();
        question->id = id;
        question->name = "Which planet is largest?";
        question->topic = topic;
        question->hasImage = picture;
        std::int32_t answerId = 100;
        for (const auto& [text, correct] : answers) {
            TriviaAnswer answer;
            answer.id = answerId++;
            answer.name = text;
            answer.correctAnswer = correct;
            question->answers.push_back(answer);
        }
        return question;
    }
    static std::shared_ptr<TriviaQuestion> FourAnswers(std::int32_t id = 1) {
        return Question({{"Jupiter", true}, {"Mars", false}, {"Venus", false}, {"Mercury", false}}, id);
    }

    template <typename T = GameQuestionWindow>
    T& Screen(std::string_view id = GameQuestionWindow::BattleId) {
        auto* screen = scene->Manager().GetWindow<T>(id);
        EXPECT_NE(screen, nullptr) << id;
        return *screen;
    }

    // What the screen reported, in order: the answer's id (-1 for the time-out) and skipAudio.
    struct Report {
        std::int32_t answer;
        bool skipAudio;
        bool operator==(const Report&) const = default;
    };
    std::vector<Report> reports;
    GameQuestionWindow::AnsweredCallback Recorder() {
        return [this](const TriviaAnswer* answer, bool skipAudio) {
            reports.push_back({answer ? answer->id : -1, skipAudio});
        };
    }

    // Opens the question screen of the mode and shows the question due `dueIn` ms from now.
    GameQuestionWindow& Show(std::shared_ptr<TriviaQuestion> question, std::int64_t dueIn = 10'000,
                             std::string_view id = GameQuestionWindow::BattleId) {
        scene->Manager().ToggleWindow(id, true, Quarvel::UI::DisableMode::None, false, 0.25f);
        auto& screen = Screen(id);
        screen.Render(std::move(question), Platform::Time::Instance().UnixMillis() + dueIn, "Round 2",
                      Recorder());
        scene->Run(0.5);  // the question pops in
        return screen;
    }

    // The answer item showing that text.
    static QuestionAnswer* Item(GameQuestionWindow& screen, const std::string& text) {
        for (const auto& entry : screen.answerItems) {
            if (auto* item = entry.Get(); item && item->Answer() && item->Answer()->name == text) return item;
        }
        ADD_FAILURE() << "no answer " << text;
        return nullptr;
    }

    // Names of the clips playing now ("ding", "buzz", …).
    static std::vector<std::string> Playing() {
        std::vector<std::string> names;
        for (const auto& instance : Quarvel::Audio::Sounds::SoundManager::Instance().ActiveSounds()) {
            if (const auto& clip = instance->Source().Clip()) {
                names.push_back(std::filesystem::path(clip->Name()).stem().string());
            }
        }
        return names;
    }
    static bool IsPlaying(const std::string& name) {
        const auto names = Playing();
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    std::unique_ptr<WindowScene> scene;
    TempFolder folder;
    std::shared_ptr<FakeSocketFactory> sockets = std::make_shared<FakeSocketFactory>();
    std::shared_ptr<FakeHttpsClient> https = std::make_shared<FakeHttpsClient>();
    LogCapture log;
};

}  // namespace Testing
