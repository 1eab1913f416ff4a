// A server frame through the client: the socket thread's path (masking tokens for the log), the main
// thread's parse, and dispatch into the reply callbacks and push handlers the game registers, with a
// frame of the UI run after it. The real start-up runs first, on the shipped phone scene, so every
// manager it creates has registered its handlers and every window is there; the connection is open
// with a stored account, so the sign-in request (id 1) has its callback waiting. The clock stands
// still: no heartbeat or retry interferes.
#include "app/GameComponents.h"
#include "app/SceneLoader.h"
#include "app/Startup.h"
#include "net/API.h"
#include "persist/Player.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "platform/net/HttpsClient.h"
#include "platform/net/WebSocketFactory.h"
#include "platform/render/FrameLoop.h"
#include "platform/render/HeadlessRenderer.h"
#include "platform/storage/MemorySecretStore.h"
#include "platform/ui/UiScene.h"

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr const char* ServerUri = "wss://127.0.0.1:9443";

// Time that stands still: timers never fire.
class StillTime final : public Platform::Time {
    struct NoTimer final : Platform::Timer {
        void Stop() override {}
    };

  public:
    std::int64_t UnixMillis() const override { return 1'767'225'600'000; }
    std::int64_t SteadyMillis() const override { return 1'000'000; }
    std::unique_ptr<Platform::Timer> StartPeriodic(std::chrono::milliseconds,
                                                   std::function<void()>) override {
        return std::make_unique<NoTimer>();
    }
    std::unique_ptr<Platform::Timer> StartOnce(std::chrono::milliseconds, std::function<void()>) override {
        return std::make_unique<NoTimer>();
    }
};

// A socket that is open at once and drops what it is sent.
class OpenSocket final : public Platform::WebSocketClient {
  public:
    void Open() override {}
    void Close() override {}
    void Send(std::string) override {}
    bool IsOpen() const override { return true; }
    bool IsHandshaken() const override { return true; }
};

class OpenSockets final : public Platform::WebSocketFactory {
  public:
    std::unique_ptr<Platform::WebSocketClient> Create(const std::string&,
                                                      Platform::WebSocketEvents) override {
        ++made;
        return std::make_unique<OpenSocket>();
    }
    int made = 0;
};

// Picture downloads fail at once (on the main thread, as real ones complete).
class NoDownloads final : public Platform::HttpsClient {
  protected:
    void Start(Platform::HttpsRequest, Completion onDone) override {
        Platform::HttpsResponse response;
        response.error = "offline";
        Platform::MainThreadQueue::Instance().Post([onDone, response] { onDone(response); });
    }
};

// The client as main() builds it, headless on a phone-sized canvas.
struct Client {
    Client() {
        RegisterGameComponents();
        scene.GetCanvas().SetScreenSize(1080, 2340);
        loader.Install();
        startup.api = ServerUri;
        startup.device = {Quarvel::Scenes::DevicePlatform::Android, 1080, 2340, 420};
        startup.waitTime = 0;
        loop.onFrame = [this](double seconds) { startup.Update(seconds); };
    }
    void Frame() { loop.RunFrame(0.1); }

    Platform::UiScene scene;
    SceneLoader loader{scene,
                       {{"mobile", "mobile.json"}, {"tablet", "tablet.json"}, {"desktop", "desktop.json"}}};
    Platform::HeadlessRenderer renderer{1080, 2340};
    Platform::FrameLoop loop{scene.GetCanvas(), renderer};
    Startup startup;
};

Client* client = nullptr;

void OpenAndSignIn() {
    Quarvel::API::API::Instance().OnSocketOpened();
    for (int i = 0; i < 3; ++i) client->Frame();  // start-up's connection callback, then its sign-in request
}

std::string dataFolder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Platform::Log::SetConsoleLevel(Platform::LogLevel::Error);
    // Someone reads the log, so frames are masked and logged as in the game; nothing is printed.
    Platform::Log::AddObserver([](Platform::LogLevel, const std::string&) {});
    Platform::Time::Set(std::make_shared<StillTime>());
    char folder[] = "/tmp/vorlo-fuzz-XXXXXX";
    if (!mkdtemp(folder)) return 0;
    dataFolder = folder;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(dataFolder, ignored);
    });
    Platform::Settings::Instance().Set("dataDir", dataFolder);
    Platform::SecretStore::SetInstance(std::make_shared<Platform::MemorySecretStore>());
    Platform::HttpsClient::Set(std::make_shared<NoDownloads>());
    auto& account = Player::Instance().database.online;
    account.name = "Fuzz";
    account.userId = 5;
    account.token = "t0ken";

    auto sockets = std::make_shared<OpenSockets>();
    Quarvel::API::API::Instance().SetSocketFactory(sockets);
    client = new Client();  // lives as long as the process, like the game's
    client->startup.Start();
    for (int frame = 0; frame < 300 && sockets->made == 0; ++frame) client->Frame();
    if (sockets->made == 0) {
        std::fprintf(stderr, "start-up never connected\n");
        std::abort();
    }
    OpenAndSignIn();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& api = Quarvel::API::API::Instance();
    api.OnMessageReceived(std::string(reinterpret_cast<const char*>(data), size));
    client->Frame();
    // "bye" closes the connection: every input meets an open one.
    if (!api.IsConnected()) {
        api.Connect(ServerUri, false);
        OpenAndSignIn();
    }
    return 0;
}
