// SessionRecorder: writes every frame of a session with the server, and the connection's events, to a
// file of JSON lines, so that a bug report can carry the session that shows the bug. One object per
// line: "t" (milliseconds since the recording began, on the steady clock), "dir" ("out", "in" or
// "event") and then
//   - "msg": the frame's JSON with every secret member masked, or
//   - "text": one of the bare heartbeat frames ("ping", "pong", "bye"), or
//   - "note" and "length": a frame that is not a JSON object or array, whose bytes are not kept (they
//     might hold a secret);
//   - for an event, "event" ("connecting", "opened", "closed", "failed", "session") and its details.
// Each line goes to the file as it happens, so a crash keeps everything before it. The file is only
// ever readable by its owner.
#pragma once

#include "platform/net/WebSocketFactory.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace Quarvel::API {

class SessionRecorder {
  public:
    using Json = nlohmann::ordered_json;

    static constexpr const char* Mask = "********";

    // Creates (or empties) `path` with owner-only access. On failure: nullptr and `error` says why.
    static std::unique_ptr<SessionRecorder> Open(const std::string& path, std::string& error);
    ~SessionRecorder();

    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // A text frame the client sent ("out") or received ("in"). Safe from any thread.
    void Frame(std::string_view dir, const std::string& text);
    // A connection event with optional details (members merged into the line). Safe from any thread.
    void Event(std::string_view event, const Json& details = Json::object());

    // `value` with every secret member (TokenMasker::IsSecret), at any depth (in arrays too), replaced
    // by Mask.
    static Json MaskSecrets(Json value);
    // What a frame becomes on a line: "msg", "text" or "note"/"length" (see above).
    static Json Describe(const std::string& text);

  private:
    explicit SessionRecorder(int fd);
    void Write(Json line);

    std::mutex lock;  // guards fd and the order of lines
    int fd = -1;
    std::int64_t start = 0;
};

// Wraps another factory: its sockets behave as before and every frame and event goes to the recorder.
class RecordingSocketFactory final : public Platform::WebSocketFactory {
  public:
    RecordingSocketFactory(std::shared_ptr<SessionRecorder> recorder,
                           std::shared_ptr<Platform::WebSocketFactory> inner);

    std::unique_ptr<Platform::WebSocketClient> Create(const std::string& uri,
                                                      Platform::WebSocketEvents events) override;

  private:
    std::shared_ptr<SessionRecorder> recorder;
    std::shared_ptr<Platform::WebSocketFactory> inner;
};

}  // namespace Quarvel::API
