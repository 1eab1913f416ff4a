// ReplayServer: reading a recording, matching live requests to it, and the sockets that play it.
#include "net/ReplayServer.h"

#include "net/MessageTypes.h"
#include "net/SessionRecorder.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <utility>

namespace Quarvel::API {
namespace {

using Platform::Log;
using Json = nlohmann::ordered_json;

// Plays a recorded session back to the client in place of the game server. ReplayPlan::Read turns
// the recording into entries, and Plan ties each incoming frame to the request it answers or else
// to the entry before it. When the client sends a request, it is matched to a recorded one and the
// replies are queued; Due hands out the frames whose time has come, and each one sets off what
// followed it. The sockets share one Core, whose timer delivers the frames. The plan has no lock
// of its own: the sockets and the timer call it under Core::lock.
std::optional<std::int64_t> WholeNumber(const Json& object, const char* member) {
    const auto it = object.find(member);
    if (it == object.end()) return std::nullopt;
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(value);
    }
    if (it->is_number_integer()) return it->get<std::int64_t>();
    // Fractions and floats end here, so a time written as 5.0 is refused, unlike in DataReader.
    return std::nullopt;
}

// Negative ids give nullopt as well, so a recorded frame with id -1 is treated as a push and not
// as a reply.
std::optional<std::int32_t> RequestId(const Json& msg) {
    const auto id = WholeNumber(msg, "id");
    if (!id || *id < 0 || *id > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(*id);
}

// A missing member and one that is not a string both read as empty, which the callers treat as
// absent.
std::string Text(const Json& object, const char* member) {
    const auto it = object.find(member);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// About 30 years: far beyond any session, and small enough that no delay overflows the clock.
constexpr std::int64_t MaxTime = std::int64_t{1} << 40;

// A Unix time in milliseconds a clock can show (up to some 30,000 years on): moving one never
// overflows.
bool PlausibleClock(std::int64_t millis) {
    return millis > 0 && millis < (std::int64_t{1} << 50);
}

// True for an empty line too. The characters are taken as unsigned char because isspace is
// undefined for negative values.
bool Blank(const std::string& line) {
    return std::all_of(line.begin(), line.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

// Reads one JSON object per line. A bad line is logged, counted and left out, and reading goes on,
// so a damaged recording still plays as far as it can. Entries come out in time order, which Plan
// relies on for its delays.
ReplayPlan ReplayPlan::Read(std::istream& in, const std::string& name) {
    ReplayPlan plan;
    plan.name = name;
    std::string text;
    int line = 0;
    // Time of the last accepted line. Skipped lines do not move it: after 500, a bad line at 9000
    // and then 600, the last is compared with 500 and kept.
    std::int64_t last = 0;
    auto skip = [&](const std::string& why) {
        Log::Warning("Replay {} line {}: {}; the line is skipped", name, line, why);
        ++plan.skipped;
    };
    while (std::getline(in, text)) {
        // Blank lines are counted as well, so the numbers in the log agree with a text editor's.
        ++line;
        if (Blank(text)) continue;
        const Json object = Json::parse(text, nullptr, false);
        if (object.is_discarded() || !object.is_object()) {
            skip("not a JSON object");
            continue;
        }
        const auto t = WholeNumber(object, "t");
        if (!t || *t < 0 || *t > MaxTime) {
            skip("no time \"t\" in whole milliseconds");
            continue;
        }
        const std::string dir = Text(object, "dir");
        if (dir != "in" && dir != "out" && dir != "event") {
            skip("\"dir\" is not \"in\", \"out\" or \"event\"");
            continue;
        }
        // Equal times are allowed. Refusing earlier ones keeps the delays that Plan computes from
        // going negative.
        if (*t < last) {
            skip(fmt::format("its time {} ms comes before the previous line's {} ms", *t, last));
            continue;
        }

        Entry entry;
        entry.line = line;
        entry.t = *t;
        if (dir == "event") {
            const std::string event = Text(object, "event");
            if (event.empty()) {
                skip("an event without \"event\"");
                continue;
            }
            last = *t;
            if (event == "opened") {
                entry.kind = Kind::Opened;
                plan.entries.push_back(std::move(entry));
            } else if (event == "session" && plan.session.is_null()) {
                plan.session = object;
                // Works out the wall clock at recording time 0. With unixMillis 1,000,500 on a
                // line at t 500, recordedStart is 1,000,000; Due needs it to move deadlines.
                // Without a plausible clock it stays unset and deadlines are played as recorded.
                if (const auto wall = object.find("unixMillis"); wall != object.end() &&
                                                                 wall->is_number_integer() &&
                                                                 PlausibleClock(wall->get<std::int64_t>()))
                    plan.recordedStart = wall->get<std::int64_t>() - *t;
            }
            // Other events, and a second "session", are accepted without an entry; they only move
            // `last`.
            continue;
        }

        const auto msg = object.find("msg");
        const bool bare = object.contains("text") && object["text"].is_string();
        if (msg != object.end() && !msg->is_object()) {
            skip("\"msg\" is not an object");
            continue;
        }
        if (msg == object.end() && !bare) {
            // A frame recorded without its bytes (it was not JSON) has nothing to play.
            if (object.contains("note")) {
                last = *t;
                continue;
            }
            skip("a frame without \"msg\" or \"text\"");
            continue;
        }
        if (dir == "out") {
            // Tested before `msg` is used: for a bare frame `msg` may be the end iterator.
            if (bare) {  // the heartbeat, answered live
                last = *t;
                continue;
            }
            entry.kind = Kind::Out;
            entry.type = Text(*msg, "type");
            entry.id = RequestId(*msg);
            // Both are needed later: the type to match a live request, the id to find the replies.
            if (entry.type.empty() || !entry.id) {
                skip("a request without \"type\" and \"id\"");
                continue;
            }
            entry.msg = *msg;
        } else {
            entry.kind = Kind::In;
            if (bare) {
                entry.text = object["text"].get<std::string>();
                // Live pings get a pong from ClientSent, so a recorded one would be one too many.
                if (entry.text == Frames::Pong) {
                    last = *t;
                    continue;
                }
            } else {
                entry.msg = *msg;
                // May be nullopt, in which case Plan treats the frame as a push.
                entry.id = RequestId(*msg);
            }
        }
        last = *t;
        plan.entries.push_back(std::move(entry));
    }
    // Has to wait until the entries are complete, since the links it makes are indexes into them.
    plan.Plan();
    Log::Info("Replay {}: {} recorded frames to play, {} bad lines skipped", name, plan.Frames(),
              plan.skipped);
    return plan;
}

// Gives each entry except a request its trigger. A reply is timed from its request: request 7 at
// 1000 and its reply at 1250 give a delay of 250. A push or an opening is timed from the entry
// just before it, so a push at 1400 after that reply gets 150.
void ReplayPlan::Plan() {
    followers.assign(entries.size(), {});
    replies.assign(entries.size(), {});
    std::map<std::int32_t, int> requests;  // recorded id to the latest request that carried it
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        auto& entry = entries[static_cast<std::size_t>(i)];
        if (entry.kind == Kind::Out) {
            // When an id is used again, the later request takes it over, so replies go to the
            // latest request before them.
            requests[*entry.id] = i;
            continue;
        }
        if (entry.kind == Kind::In && entry.id) {
            if (auto request = requests.find(*entry.id); request != requests.end()) {
                entry.request = request->second;
                entry.delay = entry.t - entries[static_cast<std::size_t>(entry.request)].t;
                replies[static_cast<std::size_t>(entry.request)].push_back(i);
                continue;
            }
        }
        // The entry before may be of any kind, a request included: a push recorded after a request
        // waits until the client has sent that request or gone past it.
        entry.anchor = i - 1;
        // Only entry 0 can lack an anchor, so there is at most one root, and none when the
        // recording begins with a request.
        if (entry.anchor < 0) {
            roots.push_back(i);
        } else {
            entry.delay = entry.t - entries[static_cast<std::size_t>(entry.anchor)].t;
            followers[static_cast<std::size_t>(entry.anchor)].push_back(i);
        }
    }
}

// Counts frames in both directions; openings are not frames.
std::size_t ReplayPlan::Frames() const {
    return static_cast<std::size_t>(
        std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return e.kind != Kind::Opened; }));
}

// An incoming frame is done once it is delivered or passed by. Requests the client never sent do
// not count, but a push still waiting behind one does.
bool ReplayPlan::Finished() const {
    return std::all_of(entries.begin(), entries.end(),
                       [](const Entry& e) { return e.kind != Kind::In || e.fired || e.delivered; });
}

void ReplayPlan::Queue(std::int64_t due, int entry, std::string text) {
    // The running order number breaks ties, so frames due at the same millisecond leave in the
    // order they were queued. An entry of -1 means a bare text that belongs to no recorded entry.
    pending.push_back({due, nextOrder++, entry, std::move(text)});
}

// Marks an entry as happened and sets off its followers, with `at` as the moment their delays
// count from. The flag makes this happen once, so followers are not queued twice when a passed
// entry is delivered later.
void ReplayPlan::Fire(int index, std::int64_t at) {
    auto& entry = entries[static_cast<std::size_t>(index)];
    if (entry.fired) return;
    entry.fired = true;
    progressed = true;
    Follow(index, at);
}

void ReplayPlan::Follow(int index, std::int64_t at) {
    for (int next : followers[static_cast<std::size_t>(index)]) {
        auto& follower = entries[static_cast<std::size_t>(next)];
        if (follower.kind == Kind::Opened) {
            // While the connection is up, a recorded opening counts as happened at once. Otherwise
            // it stays ready until Opened fires it, and what followed it waits too.
            follower.ready = true;
            if (open) Fire(next, at);
        } else {
            // With `at` 5000 and a delay of 150, the frame is due at 5150.
            Queue(at + follower.delay, next);
        }
    }
}

void ReplayPlan::Pass(int index, std::int64_t at) {
    // The client went past this request: what followed it, and followed its replies, may come.
    const auto& entry = entries[static_cast<std::size_t>(index)];
    Log::Info("Replay {}: the client went past the recorded {} of line {}", name, entry.type, entry.line);
    Fire(index, at);
    // The replies are fired but not queued: the client gets no answer to a request it has not
    // sent, yet what came after those answers can go on.
    for (int reply : replies[static_cast<std::size_t>(index)]) Fire(reply, at);
}

void ReplayPlan::Opened(std::int64_t now) {
    open = true;
    // The start of the recording is set off by the first opening alone. A reconnect carries on
    // from where the plan stands.
    if (!rootsFired) {
        rootsFired = true;
        for (int root : roots) {
            auto& entry = entries[static_cast<std::size_t>(root)];
            if (entry.kind == Kind::Opened)
                entry.ready = true;
            else
                Queue(now, root);
        }
    }
    // Fires the openings that were reached while the connection was down, and on the first opening
    // the one that begins the recording.
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const auto& entry = entries[static_cast<std::size_t>(i)];
        if (entry.kind == Kind::Opened && entry.ready && !entry.fired) Fire(i, now);
    }
}

void ReplayPlan::Closed() {
    // Queued frames stay in `pending`. Due gives out nothing while closed, so the overdue ones
    // come after the next opening.
    open = false;
}

// Picks the first unused request of the same type with equal data, or failing that the first
// unused one of that type, or -1. A client that sends slightly different data is therefore still
// answered.
int ReplayPlan::Match(const Json& request) const {
    const std::string type = Text(request, "type");
    // The live data is masked before comparing, as the recorded side is taken as it stands in the
    // file. Missing data counts as null on both sides.
    const Json data = SessionRecorder::MaskSecrets(request.contains("data") ? request["data"] : Json());
    int first = -1;
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const auto& entry = entries[static_cast<std::size_t>(i)];
        if (entry.kind != Kind::Out || entry.matched || entry.type != type) continue;
        const Json recorded = entry.msg.contains("data") ? entry.msg["data"] : Json();
        // Member order matters in ordered_json: the same members in another order are not equal,
        // and the request then matches by type alone.
        if (recorded == data) return i;
        if (first < 0) first = i;
    }
    return first;
}

// Answers a ping directly and takes anything else as a request: it finds the recorded counterpart,
// passes by the requests the client left out, and queues the replies. Nothing is delivered here;
// the frames wait for the next Due.
void ReplayPlan::ClientSent(const std::string& text, std::int64_t now) {
    if (text == Frames::Ping) {
        Queue(now, -1, Frames::Pong);
        return;
    }
    const Json request = Json::parse(text, nullptr, false);
    const auto id = request.is_object() ? RequestId(request) : std::nullopt;
    const std::string type = request.is_object() ? Text(request, "type") : std::string();
    if (!id || type.empty()) {
        Log::Warning("Replay: the client sent a frame that is not a request ({} bytes); it is ignored",
                     text.size());
        return;
    }
    const int match = Match(request);
    if (match < 0) {
        Log::Warning("Replay: nothing recorded is left to answer {} (request {}); it goes unanswered", type,
                     *id);
        return;
    }
    auto& entry = entries[static_cast<std::size_t>(match)];
    entry.matched = true;
    // Due writes this id into the replies, so it has to be set before they are queued.
    entry.liveId = *id;
    // Every request before `passedUpTo` has been matched or passed by already.
    for (int i = passedUpTo; i < match; ++i) {
        const auto& earlier = entries[static_cast<std::size_t>(i)];
        if (earlier.kind == Kind::Out && !earlier.fired) Pass(i, now);
    }
    // A request sent late can match an entry before this point; max keeps the mark from moving
    // back.
    passedUpTo = std::max(passedUpTo, match);
    // Does nothing for a request that was passed by earlier. Its replies are still queued below,
    // so a late request gets its answers.
    Fire(match, now);
    for (int reply : replies[static_cast<std::size_t>(match)]) {
        const auto& answer = entries[static_cast<std::size_t>(reply)];
        // Timed from the live request: sent at 90000 with a recorded delay of 250, the reply is
        // due at 90250.
        if (!answer.delivered) Queue(now + answer.delay, reply);
    }
}

void ReplayPlan::GiveBack(std::vector<std::string> frames) {
    // The lowest possible time puts these ahead of all other waiting frames, and the order number
    // keeps their own sequence. They go back as bare text because their entries are already marked
    // delivered.
    for (auto& frame : frames) Queue(std::numeric_limits<std::int64_t>::min(), -1, std::move(frame));
}

// Returns the frames due by `now`, earliest first. Followers are timed from the moment a frame was
// due, not from `now`, so late ticks do not add up: due at 5000 and handed out at 5030, a follower
// with a delay of 100 is still due at 5100.
std::vector<std::string> ReplayPlan::Due(std::int64_t now, std::optional<std::int64_t> unixNow) {
    std::vector<std::string> frames;
    if (!open) return frames;
    while (true) {
        // Searched afresh each round, because firing an entry can add followers that are already
        // due and belong before others.
        auto next = pending.end();
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (it->due > now) continue;
            if (next == pending.end() || it->due < next->due ||
                (it->due == next->due && it->order < next->order))
                next = it;
        }
        if (next == pending.end()) break;
        // Taken out before the erase, which invalidates the iterator; Fire below may also grow
        // `pending`.
        const Pending due = std::move(*next);
        pending.erase(next);
        if (due.entry < 0) {
            frames.push_back(due.text);
            continue;
        }
        auto& entry = entries[static_cast<std::size_t>(due.entry)];
        if (entry.delivered) continue;
        entry.delivered = true;
        progressed = true;
        if (!entry.text.empty()) {
            frames.push_back(entry.text);
        } else {
            // A copy, so the recorded entry keeps its own id and deadline.
            Json msg = entry.msg;
            // A reply carries the id of the live request it answers.
            if (entry.request >= 0) msg["id"] = entries[static_cast<std::size_t>(entry.request)].liveId;
            // A deadline left as recorded would have passed long ago: it leaves the client the time
            // it left the recorded one when that frame came.
            if (recordedStart && unixNow) {
                // With recordedStart 1,000,000, a frame at t 5,000 and a timer of 1,015,000, the
                // recorded client had 10,000 ms left. At a current time of 2,000,000 the timer
                // becomes 2,010,000.
                const auto data = msg.find("data");
                if (data != msg.end() && data->is_object()) {
                    const auto timer = data->find("timer");
                    if (timer != data->end() && timer->is_number_integer() &&
                        PlausibleClock(timer->get<std::int64_t>()))
                        *timer = timer->get<std::int64_t>() - (*recordedStart + entry.t) + *unixNow;
                }
            }
            frames.push_back(msg.dump(-1, ' ', false, Json::error_handler_t::replace));
        }
        // Already passed by, its followers came before it; otherwise they are timed from now.
        Fire(due.entry, due.due);
    }
    CheckFinished();
    return frames;
}

void ReplayPlan::CheckFinished() {
    // The exchange clears `progressed`, so the scan over all entries runs only after something was
    // fired or delivered, not on each tick.
    if (reportedEnd || !std::exchange(progressed, false) || !Finished()) return;
    // A passed reply counts as finished but may still be queued for a late request, so the queue
    // is checked as well. Bare texts such as pongs do not hold up the report.
    const bool waiting =
        std::any_of(pending.begin(), pending.end(), [](const Pending& p) { return p.entry >= 0; });
    if (waiting) return;
    reportedEnd = true;
    Log::Info("Replay {}: every recorded frame has been played; the server is quiet from here", name);
}

// ---- sockets -------------------------------------------------------------------------------------

struct ReplaySocketFactory::Connection {
    Platform::WebSocketEvents events;
    bool opening = false;  // under Core::lock, as are the two below
    bool open = false;
    bool closed = false;
};

// State shared by the factory and its sockets through shared_ptr, so a socket that outlives the
// factory still has its plan and timer.
struct ReplaySocketFactory::Core {
    explicit Core(ReplayPlan plan) : plan(std::move(plan)) {}
    ~Core() {
        // Waits for a running tick; the tick holds no reference to us, so this never runs inside it.
        if (pump) pump->Stop();
    }

    // Collects under the lock, then calls the events without it. An event may thus call Send or
    // Close on its socket, which take the same lock, without a deadlock.
    void Tick() {
        std::shared_ptr<Connection> connection;
        bool opened = false;
        std::vector<std::string> frames;
        {
            std::lock_guard guard(lock);
            // This copy keeps the connection and its event handlers alive even if the socket is
            // destroyed during the calls below.
            connection = current;
            if (!connection || connection->closed) return;
            const std::int64_t now = Platform::Time::Instance().SteadyMillis();
            // The opening is completed on a tick and not inside Open. The plan hears of it before
            // Due, which would return nothing while closed.
            if (connection->opening && !connection->open) {
                connection->open = true;
                plan.Opened(now);
                opened = true;
            }
            frames = plan.Due(now, Platform::Time::Instance().UnixMillis());
        }
        // Events run with no lock of ours held, as a real socket's I/O thread runs them.
        if (opened && connection->events.onOpen) connection->events.onOpen();
        for (std::size_t i = 0; i < frames.size(); ++i) {
            {
                // Checked anew before each frame, since the previous handler or another thread may
                // have closed the socket.
                std::lock_guard guard(lock);
                if (connection->closed) {
                    // Closed under our feet: the rest goes to the next connection, not nowhere.
                    plan.GiveBack({frames.begin() + static_cast<std::ptrdiff_t>(i), frames.end()});
                    return;
                }
            }
            if (connection->events.onMessage) connection->events.onMessage(frames[i]);
        }
    }

    std::mutex lock;  // guards plan, current and every connection's flags
    ReplayPlan plan;
    std::shared_ptr<Connection> current;
    // Created with the first socket and shared by the later ones.
    std::unique_ptr<Platform::Timer> pump;
};

class ReplaySocket final : public Platform::WebSocketClient {
  public:
    using Core = ReplaySocketFactory::Core;
    using Connection = ReplaySocketFactory::Connection;

    ReplaySocket(std::shared_ptr<Core> core, std::shared_ptr<Connection> connection)
        : core(std::move(core)), connection(std::move(connection)) {}
    ~ReplaySocket() override { Close(); }

    void Open() override {
        std::lock_guard guard(core->lock);
        // A connection opens once: a second Open, or one after Close, does nothing.
        if (connection->closed || connection->opening) return;
        // The plan serves one connection at a time. A newer socket takes over from an open one,
        // and the plan sees a close before the next tick reports the new opening.
        if (core->current && core->current != connection && core->current->open) {
            core->current->open = false;
            core->plan.Closed();
        }
        connection->opening = true;
        core->current = connection;
    }
    void Close() override {
        std::lock_guard guard(core->lock);
        if (connection->closed) return;
        connection->closed = true;
        const bool wasOpen = connection->open;
        connection->open = false;
        // A socket that was already replaced must not clear `current` or close the plan for its
        // successor.
        if (core->current == connection) {
            core->current.reset();
            if (wasOpen) core->plan.Closed();
        }
    }
    void Send(std::string text) override {
        std::lock_guard guard(core->lock);
        // Text sent before the opening tick or after closing is dropped and never reaches the
        // plan.
        if (!connection->open || connection->closed) return;
        core->plan.ClientSent(text, Platform::Time::Instance().SteadyMillis());
    }
    bool IsOpen() const override {
        std::lock_guard guard(core->lock);
        return connection->open;
    }
    // There is no separate handshake here, so it is the same as being open.
    bool IsHandshaken() const override { return IsOpen(); }

  private:
    std::shared_ptr<Core> core;
    std::shared_ptr<Connection> connection;
};

ReplaySocketFactory::ReplaySocketFactory(ReplayPlan plan) : core(std::make_shared<Core>(std::move(plan))) {}

std::unique_ptr<Platform::WebSocketClient> ReplaySocketFactory::Create(const std::string& /*uri*/,
                                                                       Platform::WebSocketEvents events) {
    auto connection = std::make_shared<Connection>();
    connection->events = std::move(events);
    {
        std::lock_guard guard(core->lock);
        if (!core->pump) {
            // A raw pointer on purpose: a shared_ptr held by the timer would keep Core alive, and
            // its destructor, which stops the timer, would never run.
            Core* pumped = core.get();
            core->pump = Platform::Time::Instance().StartPeriodic(PumpInterval, [pumped] { pumped->Tick(); });
        }
    }
    return std::make_unique<ReplaySocket>(core, std::move(connection));
}

}  // namespace Quarvel::API
