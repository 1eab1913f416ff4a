// A session recording through the replay, and each of its lines through the recorder's masking.
// Whatever the file holds:
// - reading it, and playing it against a client that sends its lines back as requests, never crashes
//   or throws, and every frame it plays is text the link can take;
// - a line taken as a frame comes out with no secret member left unmasked, at any depth.
#include "net/ReplayServer.h"
#include "net/SessionRecorder.h"
#include "net/TokenMasker.h"
#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

using Json = nlohmann::ordered_json;
using Quarvel::API::SessionRecorder;
using Quarvel::API::TokenMasker;

void CheckMasked(const Json& value, const std::string& frame) {
    if (value.is_object()) {
        for (const auto& [name, member] : value.items()) {
            if (TokenMasker::IsSecret(name) && member != SessionRecorder::Mask) {
                std::fprintf(stderr, "secret member %s left unmasked in:\n%s\n", name.c_str(), frame.c_str());
                std::abort();
            }
            CheckMasked(member, frame);
        }
    } else if (value.is_array()) {
        for (const auto& element : value) CheckMasked(element, frame);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Platform::Log::SetConsoleLevel(Platform::LogLevel::Error);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const Json described = SessionRecorder::Describe(line);
        if (described.contains("msg")) CheckMasked(described["msg"], line);
    }

    std::istringstream in(text);
    auto plan = Quarvel::API::ReplayPlan::Read(in, "fuzz");
    std::int64_t now = 0;
    plan.Opened(now);
    std::istringstream sent(text);
    int id = 0;
    for (std::string line; std::getline(sent, line);) {
        // The recorded requests, sent back with fresh ids, and whatever else the line holds.
        const Json entry = Json::parse(line, nullptr, false);
        if (entry.is_object() && entry.contains("msg") && entry["msg"].is_object()) {
            Json request = entry["msg"];
            request["id"] = ++id;
            plan.ClientSent(request.dump(-1, ' ', false, Json::error_handler_t::replace), now);
        } else {
            plan.ClientSent(line, now);
        }
        now += 1000;
        if (id % 7 == 3) {
            plan.Closed();
            plan.Opened(now);
        }
        // A wall clock as a replay's: the recorded deadlines are moved to it.
        for (const auto& frame : plan.Due(now, now + 1'800'000'000'000)) {
            if (frame.empty()) std::abort();
        }
    }
    // Long after: everything recorded has fallen due.
    (void)plan.Due(now + (std::int64_t{1} << 41));
    return 0;
}
