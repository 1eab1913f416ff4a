// SessionRecorder: masking, the line format and the recording socket.
#include "net/SessionRecorder.h"

#include "net/MessageTypes.h"
#include "net/TokenMasker.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quarvel::API {
namespace {

using Platform::Log;

// Records a session as JSON lines while passing it through unchanged. The factory wraps the
// callbacks for what arrives, this socket wraps the calls the client makes, and both record first
// and forward second. Frame and Event mask and shape a line, then Write stamps and appends it
// under the lock. Sockets and callbacks share ownership of one recorder, so connections made by
// one factory land in the same file in time order.
class RecordingSocket final : public Platform::WebSocketClient {
  public:
    RecordingSocket(std::shared_ptr<SessionRecorder> recorder, std::string uri)
        : recorder(std::move(recorder)), uri(std::move(uri)) {}

    // Must come before any other call: the methods below use inner without a null check.
    void Attach(std::unique_ptr<Platform::WebSocketClient> socket) { inner = std::move(socket); }

    void Open() override {
        recorder->Event("connecting", {{"uri", uri}});
        inner->Open();
    }
    void Close() override {
        // Only the first close says anything; a socket closed before it opened was a retry given up.
        if (!closed.exchange(true)) recorder->Event("closed", {{"by", "client"}});
        inner->Close();
    }
    void Send(std::string text) override {
        // Recorded before sending, because the next line moves the text away and a quick reply on
        // another thread could otherwise be written ahead of its request.
        recorder->Frame("out", text);
        inner->Send(std::move(text));
    }
    bool IsOpen() const override { return inner->IsOpen(); }
    bool IsHandshaken() const override { return inner->IsHandshaken(); }

  private:
    std::shared_ptr<SessionRecorder> recorder;
    const std::string uri;
    std::unique_ptr<Platform::WebSocketClient> inner;
    // exchange returns the old value, so if two threads close at once just one of them writes the
    // line.
    std::atomic<bool> closed{false};
};

}  // namespace

std::unique_ptr<SessionRecorder> SessionRecorder::Open(const std::string& path, std::string& error) {
    // The mode given here applies only when the file is created; O_CLOEXEC keeps the descriptor
    // out of programs the process executes.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    // An existing file keeps its mode through O_CREAT; a recording is for its owner's eyes only. A
    // device or pipe (such as /dev/stdout) is left as it is.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        // The message is built before close, which may change errno.
        error = std::string("cannot make it private: ") + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<SessionRecorder>(new SessionRecorder(fd));
}

SessionRecorder::SessionRecorder(int fd) : fd(fd), start(Platform::Time::Instance().SteadyMillis()) {}

SessionRecorder::~SessionRecorder() {
    if (fd >= 0) ::close(fd);
}

SessionRecorder::Json SessionRecorder::MaskSecrets(Json value) {
    if (value.is_object()) {
        for (auto& [name, member] : value.items()) {
            // A secret member is replaced whole, whatever its type:
            // {"token":{"a":1},"x":[{"password":"p"}]} becomes
            // {"token":"********","x":[{"password":"********"}]}.
            if (TokenMasker::IsSecret(name))
                member = Mask;
            else
                member = MaskSecrets(std::move(member));
        }
    } else if (value.is_array()) {
        for (auto& element : value) element = MaskSecrets(std::move(element));
    }
    return value;
}

SessionRecorder::Json SessionRecorder::Describe(const std::string& text) {
    if (text == Frames::Ping || text == Frames::Pong || text == Frames::Bye) return {{"text", text}};
    // With exceptions turned off, bad input comes back as a discarded value. A frame of 42 parses
    // but is not structured, so it is kept as a length of 2.
    Json parsed = Json::parse(text, nullptr, false);
    // A bare JSON text or number is no message of ours and could be anything: only its length is kept.
    if (parsed.is_discarded() || !parsed.is_structured())
        return {{"note", "not JSON"}, {"length", text.size()}};
    return {{"msg", MaskSecrets(std::move(parsed))}};
}

void SessionRecorder::Frame(std::string_view dir, const std::string& text) {
    Json line = {{"dir", dir}};
    line.update(Describe(text));
    Write(std::move(line));
}

void SessionRecorder::Event(std::string_view event, const Json& details) {
    Json line = {{"dir", "event"}, {"event", event}};
    // update overwrites members of the same name, so details must not use "dir", "event" or "t".
    if (details.is_object()) line.update(MaskSecrets(details));
    Write(std::move(line));
}

void SessionRecorder::Write(Json line) {
    std::lock_guard guard(lock);
    // After a failed write the descriptor is -1, and later lines are dropped silently.
    if (fd < 0) return;
    // The time is taken under the lock, so the lines' times never go back.
    Json stamped = {{"t", Platform::Time::Instance().SteadyMillis() - start}};
    stamped.update(line);
    // Invalid UTF-8 is replaced, where the default handler would throw. Line breaks inside strings
    // are escaped, so each object stays on one line.
    std::string text = stamped.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    // Straight to the file, no buffer of ours: what was written survives a crash of the client.
    std::size_t done = 0;
    // write may take only part of the text: if 60 of 100 bytes go out, the next pass offers the
    // remaining 40.
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            Log::Error("The session recording stopped: {}", std::strerror(errno));
            ::close(fd);
            // Also keeps the destructor from closing the descriptor a second time.
            fd = -1;
            return;
        }
        done += static_cast<std::size_t>(written);
    }
}

RecordingSocketFactory::RecordingSocketFactory(std::shared_ptr<SessionRecorder> recorder,
                                               std::shared_ptr<Platform::WebSocketFactory> inner)
    : recorder(std::move(recorder)), inner(std::move(inner)) {}

std::unique_ptr<Platform::WebSocketClient> RecordingSocketFactory::Create(const std::string& uri,
                                                                          Platform::WebSocketEvents events) {
    if (!inner) return nullptr;
    // The callbacks capture this local copy, not the factory, so they stay valid after the factory
    // is gone.
    auto recorder = this->recorder;
    Platform::WebSocketEvents recorded;
    recorded.onOpen = [recorder, next = events.onOpen] {
        recorder->Event("opened");
        if (next) next();
    };
    recorded.onError = [recorder, next = events.onError](const std::string& message,
                                                         const std::string& inner) {
        recorder->Event("failed", {{"error", message}, {"reason", inner}});
        if (next) next(message, inner);
    };
    recorded.onClose = [recorder, next = events.onClose] {
        recorder->Event("closed", {{"by", "server"}});
        if (next) next();
    };
    recorded.onMessage = [recorder, next = events.onMessage](const std::string& text) {
        // Recorded before the handler runs, so anything the handler sends in answer comes after
        // this frame in the file.
        recorder->Frame("in", text);
        if (next) next(text);
    };
    auto socket = std::make_unique<RecordingSocket>(recorder, uri);
    auto made = inner->Create(uri, std::move(recorded));
    if (!made) return nullptr;
    socket->Attach(std::move(made));
    return socket;
}

}  // namespace Quarvel::API
