// AccountHandlers: the "account/*" requests — create, login, register, auth, load and logout.
#pragma once

#include "Reply.h"
#include "Request.h"
#include "Router.h"

namespace Server {

class AccountStore;
class FriendService;
class SessionRegistry;

class AccountHandlers {
  public:
    AccountHandlers(AccountStore& accounts, SessionRegistry& sessions, FriendService& friends);
    // Registers every handler with the router; they must outlive it.
    void Install(Router& router);

    Reply Create(const Request& request, const Caller& caller);
    Reply Login(const Request& request, const Caller& caller);
    Reply Register(const Request& request, const Caller& caller);
    Reply Auth(const Request& request, const Caller& caller);
    Reply Load(const Request& request, const Caller& caller);
    Reply Logout(const Request& request, const Caller& caller);

  private:
    // Issues a new token for the account and signs the connection in with it; returns the token.
    std::string SignInWithNewToken(const Caller& caller, std::uint32_t userId);

    AccountStore& accounts;
    SessionRegistry& sessions;
    FriendService& friends;
};

}  // namespace Server
