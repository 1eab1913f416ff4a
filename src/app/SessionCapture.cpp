// SessionCapture: wiring the recorder and the replay into the server link.
#include "app/SessionCapture.h"

#include "net/API.h"
#include "net/SessionRecorder.h"
#include "persist/Player.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "platform/net/BeastWebSocketFactory.h"
#include "platform/net/HttpsClient.h"
#include "platform/storage/MemorySecretStore.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

using Platform::Log;
using Quarvel::API::SessionRecorder;

namespace {

// A replay stays on the machine: the recording holds no pictures, so every download or upload is
// answered as failed (each screen keeps its placeholder), on the next frame as a real answer would be.
class OfflineHttps : public Platform::HttpsClient {
  protected:
    void Start(Platform::HttpsRequest request, Completion onDone) override {
        Log::Info("Replay: {} is not fetched; nothing leaves the machine", request.url);
        Platform::MainThreadQueue::Instance().Post([onDone = std::move(onDone)] {
            Platform::HttpsResponse response;
            response.error = "offline during a replay";
            onDone(response);
        });
    }
};

}  // namespace

SessionCapture::~SessionCapture() {
    if (ownFolder.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(ownFolder, ignored);
}

bool SessionCapture::Prepare(Platform::Settings& settings) {
    const std::string file = settings.GetString("replay");
    if (file.empty()) return true;
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "Cannot read the recording %s\n", file.c_str());
        Log::Error("Cannot read the recording {}", file);
        return false;
    }
    replay = Quarvel::API::ReplayPlan::Read(in, file);
    Platform::SecretStore::SetInstance(std::make_shared<Platform::MemorySecretStore>());
    // Pictures and ads would go to the real services: pictures are answered offline, and without an
    // ad service every ad is "no ad" and a match's break ends at once.
    Platform::HttpsClient::Set(std::make_shared<OfflineHttps>());
    if (!settings.GetString("adServiceUrl").empty()) {
        Log::Info("Replay: no advertisements are asked for");
        settings.Set("adServiceUrl", std::string());
    }
    if (settings.GetString("dataDir").empty()) {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "vorlo-replay-XXXXXX").string();
        if (error || !::mkdtemp(pattern.data())) {
            std::fprintf(stderr, "Cannot make a data folder for the replay\n");
            Log::Error("Cannot make a data folder for the replay");
            return false;
        }
        ownFolder = pattern;
        settings.Set("dataDir", ownFolder);
        Log::Info("The replay keeps its data in {}", ownFolder);
    }
    return true;
}

void SessionCapture::Install(Platform::Settings& settings) {
    auto& link = Quarvel::API::API::Instance();
    auto& account = Player::Instance().database.online;
    std::shared_ptr<Platform::WebSocketFactory> sockets;
    if (replay) {
        // A session that began signed in begins so again; the server side accepts any credential.
        const auto& session = replay->Session();
        if (session.is_object() && session.value("signedIn", false) && !account.loggedIn()) {
            const auto& userId = session.contains("userId") ? session["userId"] : nlohmann::ordered_json();
            if (userId.is_number_unsigned() && userId.get<std::uint64_t>() <= UINT32_MAX) {
                account.userId = userId.get<std::uint32_t>();
                account.name = session.value("name", std::string());
                account.token = SessionRecorder::Mask;
            } else {
                Log::Warning("The recording began signed in but names no user id; starting signed out");
            }
        }
        sockets = std::make_shared<Quarvel::API::ReplaySocketFactory>(std::move(*replay));
        replay.reset();
        Log::Info("Replaying {} instead of connecting to the server", settings.GetString("replay"));
    }

    const std::string file = settings.GetString("record");
    if (file.empty()) {
        if (sockets) link.SetSocketFactory(std::move(sockets));
        return;
    }
    std::string error;
    std::shared_ptr<SessionRecorder> recorder;
    std::error_code ignored;
    if (!settings.GetString("replay").empty() &&
        std::filesystem::equivalent(file, settings.GetString("replay"), ignored))
        error = "it is the recording being replayed, which would be lost";
    else
        recorder = SessionRecorder::Open(file, error);
    if (!recorder) {
        std::fprintf(stderr, "Cannot record the session to %s: %s; playing without recording\n", file.c_str(),
                     error.c_str());
        Log::Error("Cannot record the session to {}: {}; playing without recording", file, error);
        if (sockets) link.SetSocketFactory(std::move(sockets));
        return;
    }
    // The wall clock lets a replay move the recorded deadlines to its own time.
    recorder->Event("session", {{"signedIn", account.loggedIn()},
                                {"userId", account.userId},
                                {"name", account.name},
                                {"unixMillis", Platform::Time::Instance().UnixMillis()}});
    if (!sockets) sockets = std::make_shared<Platform::BeastWebSocketFactory>();
    link.SetSocketFactory(
        std::make_shared<Quarvel::API::RecordingSocketFactory>(recorder, std::move(sockets)));
    Log::Info("Recording the session to {}", file);
}
