// Router: envelope checks, authorisation and handler dispatch.
#include "Router.h"

#include "platform/core/Log.h"

#include <limits>
#include <stdexcept>

namespace Server {
namespace {

// Parses a frame, validates its envelope and passes a typed Request to the registered handler,
// whose Reply becomes the outgoing frame. Checks run from the outside in: JSON object, id, type,
// data, route, then access. Once the id is known, later errors carry it so the client can match
// them to its request. Handle is const and changes no routes, so handlers are registered
// beforehand through Add.
constexpr std::int64_t kNoId = -1;

// The envelope's "id" when it is a usable integer, else nothing.
std::optional<std::int64_t> ReadId(const Json& envelope) {
    const auto found = envelope.find("id");
    if (found == envelope.end()) return std::nullopt;
    if (found->is_number_unsigned()) {
        const auto id = found->get<std::uint64_t>();
        // A larger id would become negative in the cast and the reply would carry an id the client
        // never sent.
        if (id > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(id);
    }
    if (!found->is_number_integer()) return std::nullopt;
    return found->get<std::int64_t>();
}

}  // namespace

void Router::Add(std::string type, Access access, Handler handler) {
    // map::emplace would silently keep the first handler, so a duplicate is turned into an error
    // here.
    if (routes.contains(type)) throw std::logic_error("a handler for " + type + " exists already");
    routes.emplace(std::move(type), Route{access, std::move(handler)});
}

std::string Router::Handle(std::string_view frame, const Caller& caller, std::int64_t* requestId) const {
    if (requestId) *requestId = kNoId;
    Json envelope = ParsePeerJson(frame);
    if (envelope.is_discarded() || !envelope.is_object()) {
        Platform::Log::Warning(
            "Refused a frame that is not a JSON object (or nests too deeply) from "
            "connection {}",
            caller.connection);
        return Reply::Error("request/invalid").Frame(kNoId);
    }
    const auto id = ReadId(envelope);
    if (!id) return Reply::Error("request/invalid").Frame(kNoId);
    // Set before the handler runs, so the caller has the id even when the returned frame is empty.
    if (requestId) *requestId = *id;

    const auto type = envelope.find("type");
    if (type == envelope.end() || !type->is_string()) return Reply::Error("request/invalid").Frame(*id);
    // A request without data reaches its handler with an empty object, while an explicit null is
    // refused below.
    Json data = Json::object();
    if (const auto found = envelope.find("data"); found != envelope.end()) {
        if (!found->is_object()) return Reply::Error("request/invalid").Frame(*id);
        data = std::move(*found);
    }

    const auto route = routes.find(type->get_ref<const std::string&>());
    if (route == routes.end()) return Reply::Error("request/unknown").Frame(*id);
    if (route->second.access == Access::SignedIn && !caller.userId)
        return Reply::Error("account/unauthorized").Frame(*id);

    const Request request(*id, route->first, std::move(data));
    try {
        const Reply reply = route->second.handler(request, caller);
        // An empty string tells the caller to send nothing now.
        return reply.later ? std::string() : reply.Frame(*id);
    } catch (const InvalidRequest& invalid) {
        Platform::Log::Warning("Refused {} from connection {}: {}", request.Type(), caller.connection,
                               invalid.what());
        return Reply::Error("request/invalid").Frame(*id);
    } catch (const std::exception& failure) {
        Platform::Log::Error("Request {} from connection {} failed: {}", request.Type(), caller.connection,
                             failure.what());
        return Reply::Error("server/error").Frame(*id);
    }
}

}  // namespace Server
