// PhoneScene: the whole shipped phone scene (every window, as the client loads it) drawn off-screen by
// the software renderer at 1080 × 2340, as a phone with a status bar and a gesture bar shows it. Time
// is a fake clock that moves one 60 fps frame per Frame(), so countdowns and tweens run as on a phone
// however fast the machine is. The server link is a fake socket: profile requests are answered at once
// and anything else through `reply`; every avatar download gets the same small picture. Each frame
// (queue, updates, tweens, layout and the full software render) is timed on its own.
#pragma once

#include "BenchReport.h"
#include "FrameTimes.h"

#include "net/FakeSocketFactory.h"
#include "support/FakeTime.h"

#include "app/ChatRoutes.h"
#include "app/GameComponents.h"
#include "app/SceneLoader.h"
#include "audio/SoundManager.h"
#include "net/API.h"
#include "persist/Player.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpsClient.h"
#include "platform/render/FrameLoop.h"
#include "platform/render/SdlRenderer.h"
#include "platform/storage/MemorySecretStore.h"
#include "platform/storage/SecretStore.h"
#include "platform/ui/FontMetrics.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiScene.h"
#include "shell/UIManager.h"
#include "social/ProfileManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace Bench {

// Hands back the same picture for every download, on the next frame, as a fast picture host would.
class AvatarHost final : public Platform::HttpsClient {
  public:
    AvatarHost() {
        std::ifstream file(Platform::Paths::Asset("store/icons/gems.png"), std::ios::binary);
        body.assign(std::istreambuf_iterator<char>(file), {});
    }
    int requests = 0;

  protected:
    void Start(Platform::HttpsRequest, Completion onDone) override {
        ++requests;
        Platform::MainThreadQueue::Instance().Post([onDone = std::move(onDone), copy = body] {
            onDone({200, copy, ""});
        });
    }

  private:
    std::vector<std::uint8_t> body;
};

// The folder a frame bench's `--screenshots FOLDER` names for its pictures; none without it.
inline std::string ScreenshotFolder(int argc, char** argv) {
    return argc == 3 && std::string(argv[1]) == "--screenshots" ? argv[2] : "";
}

class PhoneScene {
  public:
    static constexpr std::int64_t localId = 7;

    // Answers one request the client sent (type and data given); none leaves it unanswered.
    std::function<std::optional<nlohmann::json>(const std::string& type, const nlohmann::json& data)> reply;

    PhoneScene() {
        Platform::Log::SetConsoleLevel(Platform::LogLevel::Error);
        clock = Testing::FakeTime::Install();
        folder = std::filesystem::temp_directory_path() / ("vorlo-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        Platform::Settings::Instance().Set("dataDir", folder.string());
        Platform::SecretStore::SetInstance(std::make_shared<Platform::MemorySecretStore>());
        Platform::AudioBackend::Set(std::make_shared<Platform::SilentAudioBackend>(
            [](const std::string&) -> std::optional<double> { return 1.5; }));
        Platform::HttpsClient::Set(avatars);
        Player::Instance().database.online.userId = localId;
        Player::Instance().database.online.name = "QuizWizard";
        auto& api = Quarvel::API::API::Instance();
        api.SetSocketFactory(sockets);
        api.Connect("wss://127.0.0.1:9443", true);
        sockets->Last()->Open();
        Drain();

        RegisterGameComponents();
        StartChat();  // the chat, team and friend managers with their push handlers, as start-up makes them
        renderer = Platform::SdlRenderer::CreateOffscreen(phoneWidth, phoneHeight);
        if (!renderer) return;
        Platform::FontMetrics::Install(renderer->Metrics());
        auto& canvas = scene.GetCanvas();
        canvas.SetScreenSize(phoneWidth, phoneHeight);
        SceneLoader::SimulatePhoneBars(canvas);
        scene.Load(Platform::Paths::Asset("ui/scenes/mobile.json"));
        for (const auto& error : scene.Errors()) std::fprintf(stderr, "%s\n", error.c_str());
        loop = std::make_unique<Platform::FrameLoop>(canvas, *renderer);
        loop->onFrame = [](double seconds) {
            Quarvel::Audio::Sounds::SoundManager::Instance().Update(seconds);
        };
        for (int i = 0; i < 6; ++i) Frame();  // the window manager builds its tree; every window closes
    }
    ~PhoneScene() {
        Platform::HttpsClient::Set(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    bool Ready() const { return renderer && scene.Errors().empty() && !scene.WindowIds().empty(); }
    Platform::UiScene& Scene() { return scene; }
    Platform::SdlRenderer& Renderer() { return *renderer; }
    Testing::FakeSocket& Socket() { return *sockets->Last(); }
    int AvatarRequests() const { return avatars->requests; }

    // One frame of 1/60 s; returns the milliseconds it took.
    double Frame() {
        ++frameCount;
        const std::int64_t due = frameCount * 1000 / 60;
        clock->Advance(std::chrono::milliseconds(due - elapsedMs));
        elapsedMs = due;
        AnswerRequests();  // the server's side, on its own time
        const auto start = std::chrono::steady_clock::now();
        loop->RunFrame(1.0 / 60.0);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    void Frames(int count, FrameTimes* times = nullptr) {
        for (int i = 0; i < count; ++i) {
            const double ms = Frame();
            if (times) times->ms.push_back(ms);
        }
    }
    // A push from the server, as the socket's thread delivers it; handled in the next frame.
    void Push(const std::string& type, const nlohmann::json& data) {
        Socket().Receive(nlohmann::json({{"type", type}, {"data", data}}).dump());
    }
    // Takes the reply of the signed-in player's profile.
    void SignIn() {
        Frames(2);
        std::shared_ptr<Profile> loaded;
        ProfileManager::Instance().GetProfile(
            localId, [&](std::shared_ptr<Profile> p) { loaded = std::move(p); }, true, true);
        Frames(2);
    }

    static void Drain() {
        while (Platform::MainThreadQueue::Instance().Drain() > 0) {
        }
    }

  private:
    void AnswerRequests() {
        const auto sent = Socket().Sent();
        for (; answered < sent.size(); ++answered) {
            const auto& text = sent[answered];
            if (text.empty() || text.front() != '{') continue;  // the heartbeat
            const auto frame = nlohmann::json::parse(text, nullptr, false);
            if (!frame.is_object() || !frame.contains("id")) continue;
            const std::string type = frame.value("type", "");
            const nlohmann::json data = frame.value("data", nlohmann::json::object());
            std::optional<nlohmann::json> answer;
            if (type == "account/load") {
                const std::int64_t id = data.value("accountId", std::int64_t{0});
                answer =
                    nlohmann::json{{"type", "account/loaded"},
                                   {"data",
                                    {{"id", id},
                                     {"name", id == localId ? "QuizWizard" : "Player" + std::to_string(id)},
                                     {"exp", 1350},
                                     {"gems", 1250},
                                     {"logic", 340},
                                     {"tickets", 3}}}};
            } else if (reply) {
                answer = reply(type, data);
            }
            if (!answer) continue;
            (*answer)["id"] = frame["id"];
            Socket().Receive(answer->dump());
        }
        Socket().Receive("pong");
    }

    std::shared_ptr<Testing::FakeTime> clock;
    std::shared_ptr<Testing::FakeSocketFactory> sockets = std::make_shared<Testing::FakeSocketFactory>();
    std::shared_ptr<AvatarHost> avatars = std::make_shared<AvatarHost>();
    std::filesystem::path folder;
    std::unique_ptr<Platform::SdlRenderer> renderer;
    Platform::UiScene scene;
    std::unique_ptr<Platform::FrameLoop> loop;
    std::int64_t frameCount = 0, elapsedMs = 0;
    std::size_t answered = 0;
};

}  // namespace Bench
