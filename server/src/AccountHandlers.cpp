// AccountHandlers: guest creation, e-mail log-in, registration, token sign-in, profiles, log-out.
#include "AccountHandlers.h"

#include "AccountRules.h"
#include "AccountStore.h"
#include "Credentials.h"
#include "FriendService.h"
#include "SessionRegistry.h"
#include "UtcTime.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"

#include <limits>

namespace Server {
namespace {

std::int64_t Now() {
    return Platform::Time::Instance().UnixMillis();
}

}  // namespace

AccountHandlers::AccountHandlers(AccountStore& accounts, SessionRegistry& sessions, FriendService& friends)
    : accounts(accounts), sessions(sessions), friends(friends) {}

void AccountHandlers::Install(Router& router) {
    using namespace std::placeholders;
    router.Add("account/create", Access::Public, std::bind(&AccountHandlers::Create, this, _1, _2));
    router.Add("account/login", Access::Public, std::bind(&AccountHandlers::Login, this, _1, _2));
    router.Add("account/auth", Access::Public, std::bind(&AccountHandlers::Auth, this, _1, _2));
    router.Add("account/register", Access::SignedIn, std::bind(&AccountHandlers::Register, this, _1, _2));
    router.Add("account/load", Access::SignedIn, std::bind(&AccountHandlers::Load, this, _1, _2));
    router.Add("account/logout", Access::SignedIn, std::bind(&AccountHandlers::Logout, this, _1, _2));
}

std::string AccountHandlers::SignInWithNewToken(const Caller& caller, std::uint32_t userId) {
    std::string token = Credentials::NewToken();
    std::string hash = Credentials::TokenHash(token);
    accounts.AddToken(userId, hash, Now());
    sessions.SignIn(caller.connection, userId, std::move(hash));
    return token;
}

Reply AccountHandlers::Create(const Request& request, const Caller& caller) {
    const auto handle = AccountRules::Handle(request.String("handle"));
    if (!handle) return Reply::Error("handle/invalid");
    if (accounts.HandleTaken(*handle)) return Reply::Error("handle/taken");
    const std::uint32_t userId = accounts.CreateGuest(*handle, Now());
    const std::string token = SignInWithNewToken(caller, userId);
    Platform::Log::Info("Created guest account {} ({}) on connection {}", userId, *handle, caller.connection);
    return Reply::Ok("account/created", {{"name", *handle}, {"token", token}, {"userId", userId}});
}

Reply AccountHandlers::Login(const Request& request, const Caller& caller) {
    const std::string email = AccountRules::Trim(request.String("email"));
    const std::string password = request.String("password");
    // No stored password is longer than a registration accepts: a longer one is not hashed at all.
    if (password.size() > AccountRules::kMaxPassword) return Reply::Error("account/credentials");
    const auto account = accounts.FindByEmail(email);
    if (!account || !Credentials::VerifyPassword(account->passwordHash, password))
        return Reply::Error("account/credentials");
    if (account->banned) return Reply::Error("account/banned");
    const std::string token = SignInWithNewToken(caller, account->id);
    Platform::Log::Info("Account {} logged in on connection {}", account->id, caller.connection);
    return Reply::Ok("account/loggedin", {{"name", account->handle},
                                          {"token", token},
                                          {"userId", account->id},
                                          {"registered", account->Registered()}});
}

Reply AccountHandlers::Register(const Request& request, const Caller& caller) {
    const auto firstName = AccountRules::Name(request.String("firstName"));
    const auto lastName = AccountRules::Name(request.String("lastName"));
    Registration registration{firstName.value_or(""),
                              lastName.value_or(""),
                              AccountRules::Trim(request.String("email")),
                              {},
                              request.String("dob")};
    const std::string password = request.String("password");

    const auto account = accounts.Find(*caller.userId);
    if (!account) return Reply::Error("account/invalid");
    if (account->Registered()) return Reply::Error("error/registered");
    if (!AccountRules::LooksLikeEmail(registration.email)) return Reply::Error("email/invalid");
    if (!AccountRules::PasswordAcceptable(password)) return Reply::Error("password/invalid");
    if (!AccountRules::DateOfBirth(registration.dob, Now())) return Reply::Error("dob/invalid");
    if (!firstName || !lastName) return Reply::Error("name/invalid");
    if (accounts.EmailTaken(registration.email)) return Reply::Error("email/exists");

    registration.passwordHash = Credentials::HashPassword(password);
    accounts.Register(account->id, registration);
    Platform::Log::Info("Account {} registered", account->id);
    return Reply::Ok("account/registered");
}

Reply AccountHandlers::Auth(const Request& request, const Caller& caller) {
    const std::int64_t userId = request.Integer("userId");
    const std::string token = request.String("token");
    if (token.size() > AccountRules::kMaxToken) return Reply::Error("account/token");
    const std::string hash = Credentials::TokenHash(token);
    const auto owner = accounts.TokenOwner(hash);
    if (!owner || *owner != userId) return Reply::Error("account/token");
    const auto account = accounts.Find(userId);
    if (!account) return Reply::Error("account/token");
    if (account->banned) return Reply::Error("account/banned");
    sessions.SignIn(caller.connection, account->id, hash);
    Platform::Log::Info("Account {} signed in on connection {}", account->id, caller.connection);
    return Reply::Ok("account/authorized", {{"registered", account->Registered()}});
}

Reply AccountHandlers::Load(const Request& request, const Caller& caller) {
    const std::int64_t id = request.Integer("accountId");
    const auto account = accounts.Find(id);
    if (!account) return Reply::Error("account/invalid");

    Json data = {{"id", account->id},       {"name", account->handle}, {"exp", account->exp},
                 {"games", account->games}, {"wins", account->wins},   {"totalScore", account->totalScore}};
    if (account->id == caller.userId) {
        data["gems"] = account->gems;
        data["logic"] = account->logic;
        data["tickets"] = account->tickets;
        data["lastTicket"] = UtcTime::Format(account->lastTicket);
        data["plusExpiry"] = UtcTime::Format(account->plusExpiry);
        data["skips"] = account->skips;
        data["surveys"] = account->surveys;
        data["reduces"] = account->reduces;
        data["retries"] = account->retries;
        data["onlineFriends"] = friends.OnlineFriends(account->id);
    }
    return Reply::Ok("account/loaded", std::move(data));
}

Reply AccountHandlers::Logout(const Request&, const Caller& caller) {
    const std::string hash = sessions.TokenHashOf(caller.connection);
    if (!hash.empty()) accounts.RemoveToken(hash);
    sessions.SignOut(caller.connection);
    Platform::Log::Info("Account {} logged out on connection {}", *caller.userId, caller.connection);
    return Reply::Ok("account/loggedout");
}

}  // namespace Server
