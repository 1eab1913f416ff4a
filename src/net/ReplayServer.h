// ReplayServer: a recorded session (see SessionRecorder) played back as the game server, so that a bug
// report's session reproduces without a network. The server link connects to it through the same
// socket interface as to the real server.
//
// How the recording is played:
//   - Requests: each request the client sends is matched to a recorded request of the same type that has
//     not been matched yet: the one with the same data if there is one, else the earliest. Its recorded
//     replies come back after the delay they had in the recording, carrying the live request's id.
//     Credentials were masked when recording; nothing here checks them.
//   - Pushes (frames the server sent on its own) follow the frame they followed in the recording, after
//     the same delay: a push after a reply comes that long after the reply was played, a push after a
//     request that long after the client sent it, a push right after the connection opened that long
//     after the live connection opens. A recorded request the client never sends does not hold back the
//     pushes after it once the client sends a later one.
//   - The heartbeat is answered live ("pong" for every "ping"); recorded heartbeats are ignored, and so
//     are recorded connection failures: the replay's connection always opens.
//   - A question's deadline ("timer" in the data, Unix milliseconds) keeps the time it left in the
//     recording: it is moved by as much as the replay runs later than the recording did. A recording
//     whose "session" event names no wall-clock time ("unixMillis") plays its deadlines as recorded.
//   - A request with nothing left to match is logged and goes unanswered; once every recorded frame has
//     been played the server is quiet (it still answers the heartbeat, so the client stays connected).
// Bad lines (not JSON, missing or mistyped members, a time before the previous line's) are logged with
// their line number and skipped.
#pragma once

#include "platform/core/Time.h"
#include "platform/net/WebSocketFactory.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Quarvel::API {

// The recording and how far it has been played; no clock, no threads: every call says what time it is.
class ReplayPlan {
  public:
    using Json = nlohmann::ordered_json;

    // Reads a recording; `name` goes into the log lines about bad lines.
    static ReplayPlan Read(std::istream& in, const std::string& name);

    // A live connection opened or closed. Frames fall due only while one is open.
    void Opened(std::int64_t now);
    void Closed();
    // A frame the client sent.
    void ClientSent(const std::string& text, std::int64_t now);
    // The frames due by `now`, in order; each is handed out once. `unixNow`, the wall clock, moves the
    // recorded deadlines.
    std::vector<std::string> Due(std::int64_t now, std::optional<std::int64_t> unixNow = std::nullopt);
    // Frames handed out by Due that did not reach the client: they come first once one is open again.
    void GiveBack(std::vector<std::string> frames);

    // Recorded frames the replay can play (requests, replies, pushes).
    std::size_t Frames() const;
    // Lines skipped as bad.
    std::size_t Skipped() const { return skipped; }
    // The "session" event's members (how the recorded client started), or null without one.
    const Json& Session() const { return session; }
    // Every recorded reply and push has been played or passed by.
    bool Finished() const;

  private:
    enum class Kind { Opened, Out, In };
    struct Entry {
        int line = 0;
        std::int64_t t = 0;
        Kind kind = Kind::In;
        Json msg;          // Out and In frames that are JSON
        std::string text;  // a bare In frame ("bye")
        std::string type;  // Out: the request's type
        std::optional<std::int32_t> id;
        int request = -1;  // In: the Out entry this replies to, or -1 for a push
        int anchor = -1;   // In pushes and Opened: the entry before, or -1 for none
        std::int64_t delay = 0;
        bool fired = false;      // reached or passed by: what follows it may come
        bool ready = false;      // Opened: its anchor fired; it fires once a connection is open
        bool matched = false;    // Out: a live request took it
        bool delivered = false;  // In: handed to the client
        std::int32_t liveId = 0;
    };
    struct Pending {
        std::int64_t due = 0;
        std::uint64_t order = 0;
        int entry = -1;  // -1 for a live answer in `text`
        std::string text;
    };

    void Plan();
    void Fire(int index, std::int64_t at);
    void Follow(int index, std::int64_t at);
    void Pass(int index, std::int64_t at);
    void Queue(std::int64_t due, int entry, std::string text = {});
    int Match(const Json& request) const;
    void CheckFinished();

    std::vector<Entry> entries;
    std::vector<std::vector<int>> followers;  // by anchor: pushes and Opened entries after it
    std::vector<std::vector<int>> replies;    // by Out entry
    std::vector<int> roots;                   // entries with nothing before them
    std::vector<Pending> pending;
    std::uint64_t nextOrder = 0;
    bool open = false;
    bool rootsFired = false;
    bool reportedEnd = false;
    bool progressed = true;  // something fired since the last look for the end
    int passedUpTo = 0;
    std::size_t skipped = 0;
    std::string name;
    Json session;
    std::optional<std::int64_t> recordedStart;  // the wall clock at the recording's time 0
};

// Sockets that talk to one ReplayPlan. Frames are played from a 10 ms timer on the Time source, like
// a socket's I/O thread, so that tests on a fake clock drive it by moving time. Every socket made
// continues the same recording: a reconnection picks up where the last connection left off.
class ReplaySocketFactory final : public Platform::WebSocketFactory {
  public:
    static constexpr std::chrono::milliseconds PumpInterval{10};

    explicit ReplaySocketFactory(ReplayPlan plan);

    std::unique_ptr<Platform::WebSocketClient> Create(const std::string& uri,
                                                      Platform::WebSocketEvents events) override;

    struct Core;
    struct Connection;

  private:
    std::shared_ptr<Core> core;
};

}  // namespace Quarvel::API
