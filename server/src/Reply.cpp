// Reply: building replies and turning them into envelope frames.
#include "Reply.h"

namespace Server {

Reply Reply::Ok(std::string type, Json data) {
    Reply reply;
    reply.type = std::move(type);
    reply.data = std::move(data);
    return reply;
}

Reply Reply::Error(std::string code, Json data) {
    Reply reply;
    reply.error = std::move(code);
    reply.data = std::move(data);
    return reply;
}

Reply Reply::Later() {
    Reply reply;
    reply.later = true;
    return reply;
}

namespace {

// Compact, with invalid UTF-8 replaced rather than thrown on: a handler may echo text a client sent.
void Dump(std::string& out, const Json& value) {
    out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void DumpText(std::string& out, std::string_view text) {
    Dump(out, Json(text));
}

// The "data" member of a frame: an empty object stands for no data.
void DumpData(std::string& out, const Json& data) {
    out += ",\"data\":";
    if (data.is_null())
        out += "{}";
    else
        Dump(out, data);
}

}  // namespace

// The envelope is written member by member, as a dump of the whole object would give it, so the
// data is dumped in place instead of being copied into an envelope first.
std::string Reply::Frame(std::int64_t id) const {
    std::string out = "{\"id\":" + std::to_string(id);
    if (IsError()) {
        out += ",\"error\":";
        DumpText(out, error);
        if (!data.is_null()) DumpData(out, data);
    } else {
        out += ",\"type\":";
        DumpText(out, type);
        DumpData(out, data);
    }
    out += '}';
    return out;
}

std::string PushFrame(std::string_view type, const Json& data) {
    std::string out = "{\"type\":";
    DumpText(out, type);
    DumpData(out, data);
    out += '}';
    return out;
}

}  // namespace Server
