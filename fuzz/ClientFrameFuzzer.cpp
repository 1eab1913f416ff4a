// A server frame through the client: the socket thread's path (masking tokens for the log), the main
// thread's parse, and dispatch into the reply callbacks and push handlers the game registers. The
// connection is open and signed in with a stored account, so the first request (id 1, the sign-in)
// has its callback waiting; the clock stands still, so no heartbeat or retry interferes.
//
// Whoever adds a part that registers push handlers creates it in CreateHandlerOwners below.
#include "app/Startup.h"
#include "net/API.h"
#include "persist/Player.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "platform/net/HttpsClient.h"
#include "platform/net/WebSocketFactory.h"
#include "platform/storage/MemorySecretStore.h"

#include <stdlib.h>

#include <cstdint>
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
    std::unique_ptr<Platform::Timer> StartPeriodic(std::chrono::milliseconds, std::function<void()>) override {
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
    std::unique_ptr<Platform::WebSocketClient> Create(const std::string&, Platform::WebSocketEvents) override {
        return std::make_unique<OpenSocket>();
    }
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

void Drain() {
    while (Platform::MainThreadQueue::Instance().Drain() > 0) {
    }
}

void OpenAndSignIn() {
    auto& api = Quarvel::API::API::Instance();
    api.OnSocketOpened();
    Drain();  // start-up's connection callback, then its sign-in request
}

// The long-lived parts that register push handlers, created once as the game creates them.
void CreateHandlerOwners() {
    static Startup startup;
    startup.api = ServerUri;
    startup.OnStartup();  // "server/message", the sign-in hooks, and the connection
}

std::string dataFolder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Platform::Log::SetConsoleLevel(Platform::LogLevel::Error);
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

    Quarvel::API::API::Instance().SetSocketFactory(std::make_shared<OpenSockets>());
    CreateHandlerOwners();
    OpenAndSignIn();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& api = Quarvel::API::API::Instance();
    api.OnMessageReceived(std::string(reinterpret_cast<const char*>(data), size));
    Drain();
    // "bye" closes the connection: every input meets an open one.
    if (!api.IsConnected()) {
        api.Connect(ServerUri, false);
        OpenAndSignIn();
    }
    return 0;
}
