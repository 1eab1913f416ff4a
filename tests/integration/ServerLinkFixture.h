// ServerLinkFixture: a real vorlo-server on loopback and the client's real connection to it, with the
// heartbeat on a fake clock so the tests decide when a timeout happens.
#pragma once

#include "net/API.h"
#include "net/APIMessage.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Settings.h"
#include "platform/net/BeastWebSocketFactory.h"
#include "support/FakeTime.h"
#include "support/ServerProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

namespace Testing {

// Counts the sockets the connection opens, then makes real ones.
class CountingSocketFactory : public Platform::WebSocketFactory {
public:
    std::unique_ptr<Platform::WebSocketClient> Create(const std::string& uri, Platform::WebSocketEvents events) override {
        ++created;
        return real.Create(uri, std::move(events));
    }
    std::atomic<int> created{0};

private:
    Platform::BeastWebSocketFactory real;
};

class ServerLinkFixture : public ::testing::Test {
protected:
    using API = Quarvel::API::API;
    using APIMessage = Quarvel::API::APIMessage;
    using APIResponse = Quarvel::API::APIResponse;

    void SetUp() override {
        time = FakeTime::Install();
        ASSERT_TRUE(server.Start()) << ServerLog();
        Platform::Settings::Instance().Set("caFile", server.CaFile());
        API::Instance().SetSocketFactory(sockets);
    }

    // Runs frames (draining the main-thread queue) until done() holds or the real-time timeout passes.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds timeout = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            Platform::MainThreadQueue::Instance().Drain();
            if (done()) return true;
            WaitForNetwork();
        }
        return false;
    }

    // Sends one request and runs frames until its reply arrives.
    std::optional<APIResponse> Request(const std::string& type, nlohmann::ordered_json data = nullptr) {
        std::optional<APIResponse> reply;
        APIMessage(type, std::move(data)).Send([&](const APIResponse& response) { reply = response; });
        if (!PumpUntil([&] { return reply.has_value(); })) ADD_FAILURE() << "no reply to " << type;
        return reply;
    }

    bool Connect(bool skipAuth = true) {
        API::Instance().Connect(server.Uri(), skipAuth);
        return PumpUntil([] { return API::Instance().IsConnected(); });
    }

    // A new guest account on the current connection (which it authorises); returns the reply data.
    nlohmann::json CreateGuest(const std::string& handle) {
        auto reply = Request("account/create", {{"handle", handle}});
        EXPECT_TRUE(reply && !reply->isError) << (reply ? reply->raw : "");
        return reply ? reply->json.value("data", nlohmann::json::object()) : nlohmann::json::object();
    }

    std::string ServerLog() const {
        std::ifstream in(server.LogPath());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static void WaitForNetwork() {
        // The server is a real process on real sockets: frames take real time to come back.
        struct timespec pause{0, 2'000'000};
        nanosleep(&pause, nullptr);
    }

    std::shared_ptr<FakeTime> time;
    ServerProcess server;
    std::shared_ptr<CountingSocketFactory> sockets = std::make_shared<CountingSocketFactory>();
};

}  // namespace Testing
