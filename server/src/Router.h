// Router: turns one request frame into one reply frame. It checks the envelope, finds the handler
// registered for the message type, refuses requests that need a signed-in connection when the
// caller has none, and answers every failure with an error reply instead of letting it escape.
#pragma once

#include "Reply.h"
#include "Request.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Server {

using ConnectionId = std::uint64_t;

// Who sent a request: the connection and, once it is signed in, its account.
struct Caller {
    ConnectionId connection = 0;
    std::optional<std::uint32_t> userId;
};

enum class Access {
    Public,    // allowed before sign-in (create, login, auth)
    SignedIn,  // everything else
};

class Router {
  public:
    using Handler = std::function<Reply(const Request&, const Caller&)>;

    // One handler per type; adding a type twice replaces nothing and throws std::logic_error.
    void Add(std::string type, Access access, Handler handler);

    // The reply frame for one request frame. Every request gets one answer: empty means the
    // handler sends it later itself (Reply::Later). requestId, when given, receives the
    // envelope's id (-1 when it has none).
    std::string Handle(std::string_view frame, const Caller& caller, std::int64_t* requestId = nullptr) const;

  private:
    struct Route {
        Access access;
        Handler handler;
    };
    std::map<std::string, Route, std::less<>> routes;
};

}  // namespace Server
