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

std::string Reply::Frame(std::int64_t id) const {
    Json envelope = Json::object();
    envelope["id"] = id;
    if (IsError()) {
        envelope["error"] = error;
        if (!data.is_null()) envelope["data"] = data;
    } else {
        envelope["type"] = type;
        envelope["data"] = data.is_null() ? Json::object() : data;
    }
    // Replace invalid UTF-8 rather than throw: a handler may echo text a client sent.
    return envelope.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string Reply::PushFrame(const std::string& type, const Json& data) {
    const Json push = {{"type", type}, {"data", data}};
    return push.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace Server
