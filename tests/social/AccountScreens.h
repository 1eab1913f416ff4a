// AccountScreens: the shipped mobile scene with the account screens, driven through the UI driver as
// a player would, the server link on a fake socket, HTTPS on a fake client, the fake clock, and a
// save file and secret store of the test's own.
#pragma once

#include "app/GameComponents.h"
#include "http/FakeHttpsClient.h"
#include "locale/Localization.h"
#include "net/API.h"
#include "net/FakeSocketFactory.h"
#include "persist/Player.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "platform/render/FrameLoop.h"
#include "platform/render/HeadlessRenderer.h"
#include "platform/storage/MemorySecretStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/UiScene.h"
#include "shell/UIManager.h"
#include "social/AccountChecks.h"
#include "storage/TempFolder.h"
#include "support/FakeTime.h"
#include "support/LogCapture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace Testing {

using nlohmann::json;
using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;

class AccountScreens : public ::testing::Test {
  protected:
    void SetUp() override {
        time = Testing::FakeTime::Install();
        Platform::Settings::Instance().Set("dataDir", folder.Path());
        Platform::SecretStore::SetInstance(secrets);
        Platform::HttpsClient::Set(https);
        RegisterGameComponents();
        Player::Instance();

        scene.GetCanvas().SetScreenSize(1080, 2340);
        ASSERT_TRUE(scene.Load(Platform::Paths::Asset("ui/scenes/mobile.json")))
            << fmt::format("{}", fmt::join(scene.Errors(), "\n"));
        Quarvel::API::API::Instance().SetSocketFactory(sockets);
        Quarvel::API::API::Instance().Connect("wss://127.0.0.1:9443", true);
        sockets->Last()->Open();
        Frames(0.2);
        UIManager::Instance().ToggleWindow("Start", true, DisableMode::None, false, 0.5f);
        Frames(1);
    }
    void TearDown() override {
        Platform::HttpsClient::Set(nullptr);
        Platform::SecretStore::SetInstance(nullptr);
    }

    // Frames on the fake clock; the fake server answers the heartbeat, so the link stays up however
    // long a test runs.
    void Frames(double seconds) {
        constexpr double frame = 0.05;
        for (double done = 0; done < seconds - 1e-9; done += frame) {
            time->Advance(std::chrono::milliseconds(50));
            if (++framesRun % 20 == 0) sockets->Last()->Receive("pong");
            loop.RunFrame(frame);
        }
    }
    void Click(const std::string& path) {
        const std::string why = driver.Click(path);
        ASSERT_EQ(why, "") << path;
        Frames(1);
    }
    // Replaces what the field holds by typing, as a player who cleared it first.
    void Fill(const std::string& path, const std::string& text) {
        auto* node = driver.Find(path);
        ASSERT_TRUE(node) << path;
        auto* input = node->GetComponent<Platform::TextInput>();
        ASSERT_TRUE(input) << path;
        input->SetText("");
        if (!text.empty()) {
            ASSERT_EQ(driver.Type(path, text), "") << path;
        }
    }
    bool Usable(const std::string& path) {
        auto* node = driver.Find(path);
        if (!node) return false;
        if (auto* button = node->GetComponent<Platform::Button>()) return button->IsInteractable();
        if (auto* input = node->GetComponent<Platform::TextInput>()) return input->IsInteractable();
        return false;
    }
    std::string Text(const std::string& path) { return driver.Text(path).value_or("<no node " + path + ">"); }

    // Every request of this type sent so far.
    std::vector<json> Sent(const std::string& type) const {
        std::vector<json> found;
        for (const auto& frame : sockets->Last()->Sent()) {
            auto message = json::parse(frame, nullptr, false);
            if (message.is_object() && message.value("type", "") == type) found.push_back(message);
        }
        return found;
    }
    // Answers the request of this type sent `which`-th (the last one by default).
    void Answer(const std::string& type, json reply, int which = -1) {
        const auto sent = Sent(type);
        ASSERT_FALSE(sent.empty()) << "no " << type << " was sent";
        reply["id"] = sent.at(which < 0 ? sent.size() - 1 : static_cast<std::size_t>(which))["id"];
        sockets->Last()->Receive(reply.dump());
        Frames(1);
    }
    void AnswerProfile(std::int64_t id, const std::string& name, bool avatarArrives = true) {
        Answer("account/load",
               {{"type", "account/loaded"}, {"data", {{"id", id}, {"name", name}, {"onlineFriends", 4}}}});
        if (avatarArrives && !https->requests.empty() && !https->requests.back().answered) {
            https->Fail(https->requests.size() - 1, "no picture today");
        }
        Frames(3);  // the loading screen covers, switches and uncovers
    }
    // The account as a fresh read of the save file (and the secret store) has it.
    OnlineAccount SavedAccount() {
        Player saved(Player::Instance().setPath);
        saved.Load();
        return saved.database.online;
    }
    void OpenLogin() {
        Click("Start/Panel/LoginButton");
        ASSERT_TRUE(driver.IsVisible("Login"));
    }
    void OpenCreate() {
        Click("Start/Panel/CreateButton");
        ASSERT_TRUE(driver.IsVisible("Create"));
    }
    void LogIn(const std::string& email, const std::string& password) {
        Fill("Login/Panel/Email", email);
        Fill("Login/Panel/Password", password);
        Click("Login/Panel/LoginButton");
    }
    void ExpectMainMenuFor(const std::string& name) {
        EXPECT_TRUE(driver.IsVisible("MainMenu"));
        EXPECT_EQ(Text("MainMenu/TopBar/UserName"), name);
        EXPECT_FALSE(driver.IsVisible("StartGroup"));
        EXPECT_FALSE(driver.IsVisible("Loading"));
    }

    Testing::TempFolder folder;
    std::shared_ptr<Testing::FakeTime> time;
    std::shared_ptr<Platform::MemorySecretStore> secrets = std::make_shared<Platform::MemorySecretStore>();
    std::shared_ptr<Testing::FakeHttpsClient> https = std::make_shared<Testing::FakeHttpsClient>();
    std::shared_ptr<Testing::FakeSocketFactory> sockets = std::make_shared<Testing::FakeSocketFactory>();
    Platform::UiScene scene;
    Platform::HeadlessRenderer renderer{1080, 2340};
    Platform::FrameLoop loop{scene.GetCanvas(), renderer};
    Platform::UiDriver driver{scene};
    Testing::LogCapture log;
    int framesRun = 0;
};

}  // namespace Testing
