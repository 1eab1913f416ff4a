// AccountHandlers: the "account/*" requests — create, login, register, auth, load and logout.
//
// A password is hashed or checked on the worker pool, never on the game thread: login and
// registration answer later, once the pool is done. Password checks and new guest accounts are
// limited per connection and per address (the error "account/limited").
#pragma once

#include "RateLimit.h"
#include "Reply.h"
#include "Request.h"
#include "Router.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace Server {

class AccountStore;
class FriendService;
class SessionRegistry;
class WorkerPool;
struct Registration;

// How much account work one connection and one address may ask for.
struct AccountLimits {
    struct Rate {
        int burst;
        std::int64_t refillMillis;  // one more every this many milliseconds
    };
    Rate checksPerConnection{5, 10'000};
    Rate checksPerAddress{60, 200};
    int checksRunningPerAddress = 16;
    Rate guestsPerConnection{5, 10'000};
    Rate guestsPerAddress{2000, 20};
};

class AccountHandlers {
  public:
    // Delivers a reply worked out after the request's handler returned: runs finish on the game
    // thread and sends its reply with requestId, unless the connection has gone meanwhile.
    using Answer =
        std::function<void(ConnectionId connection, std::int64_t requestId, std::function<Reply()> finish)>;

    AccountHandlers(AccountStore& accounts, SessionRegistry& sessions, FriendService& friends,
                    WorkerPool& workers, Answer answer, AccountLimits limits = {});
    // Registers every handler with the router; they must outlive it.
    void Install(Router& router);
    // The connection's limits end with it.
    void Closed(ConnectionId connection);

    Reply Create(const Request& request, const Caller& caller);
    Reply Login(const Request& request, const Caller& caller);
    Reply Register(const Request& request, const Caller& caller);
    Reply Auth(const Request& request, const Caller& caller);
    Reply Load(const Request& request, const Caller& caller);
    Reply Logout(const Request& request, const Caller& caller);

  private:
    // Issues a new token for the account and signs the connection in with it; returns the token.
    std::string SignInWithNewToken(ConnectionId connection, std::uint32_t userId);
    // Hands a password job to the pool within the limits of the caller; its continuation answers
    // the request. Returns the reply for the request now: Later, or "account/limited".
    // The refusal when the caller may not have a password checked now.
    std::optional<Reply> OverCheckLimit(const Caller& caller) const;
    Reply CheckPassword(const Request& request, const Caller& caller,
                        std::function<std::function<Reply()>()> work);
    Reply FinishLogin(ConnectionId connection, std::uint32_t userId, bool matches);
    Reply FinishRegister(std::uint32_t userId, const Registration& registration);

    AccountStore& accounts;
    SessionRegistry& sessions;
    FriendService& friends;
    WorkerPool& workers;
    Answer answer;
    AccountLimits limits;
    RateLimit<ConnectionId> checksByConnection;
    RateLimit<std::string> checksByAddress;
    RateLimit<ConnectionId> guestsByConnection;
    RateLimit<std::string> guestsByAddress;
    std::map<std::string, int> checksRunning;  // by address
};

}  // namespace Server
