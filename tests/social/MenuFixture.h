// MenuFixture: the main menu and the options screen in a live window tree on the fake clock, over the
// server link on a fake socket, signed in as player 7 with a profile the test fills. Sounds play on
// the silent backend (clips of unknown length end at once), and the shipped message box is there for
// the screens that ask it.
#pragma once

#include "shell/WindowScene.h"
#include "social/ProfileFixture.h"

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/ui/Slider.h"
#include "social/MainMenuWindow.h"
#include "social/MenuComponents.h"
#include "social/OptionsWindow.h"

#include <map>
#include <memory>
#include <string>

namespace Testing {

class MenuFixture : public ProfileFixture {
  protected:
    void SetUp() override {
        Platform::AudioBackend::Set(std::make_shared<Platform::SilentAudioBackend>(
            [this](const std::string& path) -> std::optional<double> {
                ++clipLoads[std::filesystem::path(path).filename().string()];
                return 0.0;
            }));
        scene = std::make_unique<WindowScene>();
        ProfileFixture::SetUp();  // its clock replaces the scene's: the scene's frames move this one
        scene->time = time;
        RegisterMenuComponents();
        scene->loop.onFrame = [](double seconds) {
            Quarvel::Audio::Sounds::SoundManager::Instance().Update(seconds);
            Quarvel::Audio::Music::MusicManager::Instance().Update(seconds);
        };
        scene->LoadShipped("Message.json");
        BuildMenu();
    }
    void TearDown() override {
        MainMenuWindow::Hooks() = {};
        Platform::AudioBackend::Set(nullptr);
        ProfileFixture::TearDown();
    }

    // The signed-in player's record as "account/load" would fill it.
    std::shared_ptr<Profile> SignIn(nlohmann::json data) {
        data["id"] = LocalId;
        data.emplace("name", "Ada");
        std::shared_ptr<Profile> loaded;
        Manager().GetProfile(
            LocalId, [&](std::shared_ptr<Profile> p) { loaded = p; }, true, true);
        ReplyTo("account/load", {{"type", "account/loaded"}, {"data", data}});
        return loaded;
    }

    // Requests of that type sent so far.
    std::vector<nlohmann::json> SentOfType(const std::string& type) const {
        std::vector<nlohmann::json> found;
        for (const auto& text : sockets->Last()->Sent()) {
            if (text.empty() || text[0] != '{') continue;  // the heartbeat's bare frames
            auto frame = nlohmann::json::parse(text);
            if (frame.value("type", "") == type) found.push_back(std::move(frame));
        }
        return found;
    }
    // Replies to the last request of that type.
    void ReplyTo(const std::string& type, const nlohmann::json& reply) {
        const auto sent = SentOfType(type);
        ASSERT_FALSE(sent.empty()) << "no " << type << " was sent";
        nlohmann::json frame = reply;
        frame["id"] = sent.back()["id"];
        sockets->Last()->Receive(frame.dump());
        Drain();
    }

    // Frames on the fake clock, the server answering the heartbeat as it would.
    void Run(double seconds, double frame = 0.125) {
        for (double done = 0; done < seconds - 1e-9; done += frame) {
            scene->Run(frame, frame);
            const auto sent = sockets->Last()->Sent();
            for (; answeredPings < sent.size(); ++answeredPings) {
                if (sent[answeredPings] == "ping") sockets->Last()->Receive("pong");
            }
            Drain();
        }
    }

    void OpenMenu() {
        scene->Manager().ToggleWindow("MainMenu", true, Quarvel::UI::DisableMode::None, false, 0);
        Run(0.125);
    }
    std::string Text(const Platform::WeakRef<Platform::Label>& label) const {
        return label.Get() ? label->text : "<none>";
    }

    std::unique_ptr<WindowScene> scene;
    MainMenuWindow* menu = nullptr;
    std::map<std::string, int> clipLoads;
    std::size_t answeredPings = 0;

  private:
    template <typename T>
    T& Child(Platform::Node& under, const std::string& name, Platform::Vec2 position = {0, 0}) {
        Platform::Node& node = under.CreateChild(name);
        node.SetBox({0.5f, 0.5f}, {0.5f, 0.5f}, position, {200, 130});
        return node.AddComponent<T>();
    }

    // The menu's fields on nodes of its own; the shipped layout is tested with every scene.
    void BuildMenu() {
        menu = &scene->Add<MainMenuWindow>("MainMenu");
        Platform::Node& root = menu->GetNode();
        menu->userName = Child<Platform::Label>(root, "UserName");
        menu->avatar = Child<Platform::Image>(root, "Avatar");
        menu->gems = Child<Platform::Label>(root, "Gems");
        menu->logic = Child<Platform::Label>(root, "Logic");
        menu->tickets = Child<Platform::Label>(root, "Tickets");
        menu->surveys = Child<Platform::Label>(root, "Surveys");
        menu->level = Child<Platform::Label>(root, "Level");
        menu->levelBar = Child<Platform::Image>(root, "LevelBar");
        menu->ticketClock = Child<Platform::Label>(root, "TicketClock");
        menu->ticketBar = Child<Platform::Image>(root, "TicketBar");
        menu->plusBadge = &root.CreateChild("PlusBadge");
        menu->plusText = Child<Platform::Label>(root, "PlusText");
        menu->friendBadge = &root.CreateChild("FriendBadge");
        menu->friendBadgeCount = Child<Platform::Label>(*menu->friendBadge, "Count");
        Platform::Button& daily = Child<Platform::Button>(root, "Daily", {0, -500});
        daily.GetNode().AddComponent<Platform::Image>();
        menu->dailyButton = daily;
        menu->dailyTopic = Child<Platform::Label>(daily.GetNode(), "Topic");
        menu->dailyExpiry = Child<Platform::Label>(daily.GetNode(), "Expiry");
        menu->dailyAnswered = &daily.GetNode().CreateChild("Answered");
        Platform::Button& store = Child<Platform::Button>(root, "Store", {0, 500});
        store.GetNode().AddComponent<Platform::Image>();
        menu->storeButton = store;
        Platform::Button& battle = Child<Platform::Button>(root, "Battle", {0, 300});
        battle.GetNode().AddComponent<Platform::Image>();
        menu->battleButton = battle;
    }
};

}  // namespace Testing
