// Request frames from a signed-in player through the game logic: the router, every handler and the
// game's answers. One input holds up to eight frames, separated by NUL bytes, sent in order on one
// connection. Each input starts on a fresh server (an in-memory database, a clock that stands
// still, password work done at once), so nothing one input changes reaches the next. Every frame
// must be answered while the connection is open, and nothing may throw out of the game logic.
#include "Database.h"
#include "GameServer.h"
#include "Peer.h"
#include "Schema.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

class StillTime final : public Platform::Time {
  public:
    std::int64_t UnixMillis() const override { return 1'767'225'600'000; }  // 2026-01-01
    std::int64_t SteadyMillis() const override { return 1'000'000; }
    std::unique_ptr<Platform::Timer> StartPeriodic(std::chrono::milliseconds,
                                                   std::function<void()>) override {
        return std::make_unique<NoTimer>();
    }
    std::unique_ptr<Platform::Timer> StartOnce(std::chrono::milliseconds, std::function<void()>) override {
        return std::make_unique<NoTimer>();
    }

  private:
    struct NoTimer final : Platform::Timer {
        void Stop() override {}
    };
};

class RecordingPeer final : public Server::Peer {
  public:
    void Send(std::string frame) override { frames.push_back(std::move(frame)); }
    void Close() override { closed = true; }
    std::string Address() const override { return "127.0.0.1"; }

    std::vector<std::string> frames;
    bool closed = false;
};

constexpr std::size_t kMaxFrames = 8;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Platform::Log::SetConsoleLevel(Platform::LogLevel::Error);
    Platform::Time::Set(std::make_shared<StillTime>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Server::Database db(":memory:");
    Server::Schema::Migrate(db);
    Server::GameOptions options;
    options.workerThreads = 0;
    Server::GameServer game(db, std::move(options));
    auto peer = std::make_shared<RecordingPeer>();
    game.OnOpen(1, peer);
    game.OnFrame(1, R"({"id":1,"type":"account/create","data":{"handle":"Fuzzer"}})");
    // A second player to befriend, invite or report.
    auto other = std::make_shared<RecordingPeer>();
    game.OnOpen(2, other);
    game.OnFrame(2, R"({"id":1,"type":"account/create","data":{"handle":"Other"}})");
    if (peer->frames.size() != 1 || peer->frames[0].find("account/created") == std::string::npos)
        std::abort();

    std::string_view input(reinterpret_cast<const char*>(data), size);
    for (std::size_t count = 0; count < kMaxFrames && !peer->closed; ++count) {
        const std::size_t end = input.find('\0');
        const std::string_view frame = input.substr(0, end);
        const std::size_t before = peer->frames.size();
        game.OnFrame(1, frame);
        game.OnTick();
        if (!peer->closed && peer->frames.size() == before) {
            std::fprintf(stderr, "a frame went unanswered: %.*s\n", static_cast<int>(frame.size()),
                         frame.data());
            std::abort();
        }
        if (end == std::string_view::npos) break;
        input.remove_prefix(end + 1);
    }
    game.OnClose(1);
    game.OnClose(2);
    game.OnTick();
    return 0;
}
