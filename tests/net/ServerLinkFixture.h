// ServerLinkFixture: the connection on fake sockets and a fake clock, with the log captured. Each test
// runs in its own process, so API::Instance() starts fresh every time.
#pragma once

#include "FakeSocketFactory.h"
#include "net/API.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "support/FakeTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace Testing {

class ServerLinkFixture : public ::testing::Test {
  protected:
    static constexpr const char* Uri = "wss://127.0.0.1:9443";

    void SetUp() override {
        time = FakeTime::Install();
        factory = std::make_shared<FakeSocketFactory>();
        Api().SetSocketFactory(factory);
        observer = Platform::Log::AddObserver([this](Platform::LogLevel level, const std::string& line) {
            std::lock_guard guard(logLock);
            logs.push_back({level, line});
        });
    }
    void TearDown() override { Platform::Log::RemoveObserver(observer); }

    static Quarvel::API::API& Api() { return Quarvel::API::API::Instance(); }

    // Runs frames until nothing is left to run.
    static void Drain() {
        while (Platform::MainThreadQueue::Instance().Drain() > 0) {
        }
    }

    // Connects, opens the socket and runs what the open posted.
    std::shared_ptr<FakeSocket> ConnectAndOpen(bool skipAuth = true) {
        Api().Connect(Uri, skipAuth);
        auto socket = factory->Last();
        socket->Open();
        Drain();
        return socket;
    }

    std::vector<std::string> Lines(Platform::LogLevel level) const {
        std::lock_guard guard(logLock);
        std::vector<std::string> lines;
        for (const auto& entry : logs)
            if (entry.level == level) lines.push_back(entry.line);
        return lines;
    }
    std::size_t CountLines(const std::string& part) const {
        std::lock_guard guard(logLock);
        return std::count_if(logs.begin(), logs.end(),
                             [&](const Entry& e) { return e.line.find(part) != std::string::npos; });
    }

    std::shared_ptr<FakeTime> time;
    std::shared_ptr<FakeSocketFactory> factory;

  private:
    struct Entry {
        Platform::LogLevel level;
        std::string line;
    };
    mutable std::mutex logLock;  // guards logs
    std::vector<Entry> logs;
    int observer = 0;
};

}  // namespace Testing
