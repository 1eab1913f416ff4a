// AccountHandlers: guest creation, e-mail log-in, registration, token sign-in, profiles, log-out.
#include "AccountHandlers.h"

#include "AccountRules.h"
#include "AccountStore.h"
#include "Credentials.h"
#include "FriendService.h"
#include "SessionRegistry.h"
#include "UtcTime.h"
#include "WorkerPool.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace Server {
namespace {

// Wall-clock time in Unix milliseconds, used for what is stored or compared with calendar dates:
// creation times, token rows and the date-of-birth check. The rate limits use Steady() instead.
std::int64_t Now() {
    return Platform::Time::Instance().UnixMillis();
}

// The clock of the rate limits. WaitFor and Take must be given times from this same clock: its
// values cannot be mixed with those of Now().
std::int64_t Steady() {
    return Platform::Time::Instance().SteadyMillis();
}

// The refusal of work over a limit, with the whole seconds to wait before asking again.
Reply Limited(std::int64_t waitMillis) {
    // Rounds up, so a client that waits as told does not come back too early: 1500 ms gives 2499 /
    // 1000 = 2 seconds, 1000 ms gives exactly 1. The max keeps the answer at 1 or more even for a
    // wait of 0.
    return Reply::Error("account/limited",
                        {{"retryAfter", std::max<std::int64_t>(1, (waitMillis + 999) / 1000)}});
}

}  // namespace

// Inside the initializers the names in parentheses are the parameters, not the members they hide.
// With the default limits a connection may have 5 password checks at once and then one more every
// 10 seconds.
AccountHandlers::AccountHandlers(AccountStore& accounts, SessionRegistry& sessions, FriendService& friends,
                                 WorkerPool& workers, Answer answer, AccountLimits limits)
    : accounts(accounts),
      sessions(sessions),
      friends(friends),
      workers(workers),
      answer(std::move(answer)),
      limits(limits),
      checksByConnection(limits.checksPerConnection.burst, limits.checksPerConnection.refillMillis),
      checksByAddress(limits.checksPerAddress.burst, limits.checksPerAddress.refillMillis),
      guestsByConnection(limits.guestsPerConnection.burst, limits.guestsPerConnection.refillMillis),
      guestsByAddress(limits.guestsPerAddress.burst, limits.guestsPerAddress.refillMillis) {}

// Only the limits keyed by connection are dropped. Those keyed by address stay, so reconnecting
// does not renew an address's allowance, and checksRunning is left to the jobs still under way,
// which count themselves down when they finish.
void AccountHandlers::Closed(ConnectionId connection) {
    checksByConnection.Forget(connection);
    guestsByConnection.Forget(connection);
}

void AccountHandlers::Install(Router& router) {
    using namespace std::placeholders;
    router.Add("account/create", Access::Public, std::bind(&AccountHandlers::Create, this, _1, _2));
    router.Add("account/login", Access::Public, std::bind(&AccountHandlers::Login, this, _1, _2));
    router.Add("account/auth", Access::Public, std::bind(&AccountHandlers::Auth, this, _1, _2));
    // Register and Logout dereference caller.userId without testing it, so they depend on being
    // installed with this access level.
    router.Add("account/register", Access::SignedIn, std::bind(&AccountHandlers::Register, this, _1, _2));
    router.Add("account/load", Access::SignedIn, std::bind(&AccountHandlers::Load, this, _1, _2));
    router.Add("account/logout", Access::SignedIn, std::bind(&AccountHandlers::Logout, this, _1, _2));
}

// The database and the session get only the hash; the token itself goes back to the caller for the
// reply. Logout later finds the row through the session's hash, so both must hold the same value.
std::string AccountHandlers::SignInWithNewToken(ConnectionId connection, std::uint32_t userId) {
    std::string token = Credentials::NewToken();
    std::string hash = Credentials::TokenHash(token);
    accounts.AddToken(userId, hash, Now());
    // The hash is moved away here, so this has to come after AddToken has used it.
    sessions.SignIn(connection, userId, std::move(hash));
    return token;
}

// Only asks and takes nothing, so Login can call it before its look-up and CheckPassword can call
// it again without charging the request twice.
std::optional<Reply> AccountHandlers::OverCheckLimit(const Caller& caller) const {
    const std::string address = sessions.AddressOf(caller.connection);
    const std::int64_t now = Steady();
    // The longer of the two waits counts, since both limits must allow the check: 4000 ms for the
    // connection and 150 ms for the address give 4000. No wait from a limit counts as 0.
    const std::int64_t wait = std::max(checksByConnection.WaitFor(caller.connection, now).value_or(0),
                                       checksByAddress.WaitFor(address, now).value_or(0));
    if (wait > 0) return Limited(wait);
    // Apart from the rate, an address may have only so many jobs unfinished at one time. An
    // address without an entry has none running.
    const auto running = checksRunning.find(address);
    if (running != checksRunning.end() && running->second >= limits.checksRunningPerAddress)
        return Limited(1000);
    return std::nullopt;
}

// Runs in three stages: work does the slow hashing on the pool and returns finish, the pool's job
// then returns a continuation, and that hands finish to answer, which builds the reply. Work must
// therefore keep away from the stores, the sessions and the limits; those belong in finish.
Reply AccountHandlers::CheckPassword(const Request& request, const Caller& caller,
                                     std::function<std::function<Reply()>()> work) {
    if (auto refused = OverCheckLimit(caller)) return std::move(*refused);
    const std::string address = sessions.AddressOf(caller.connection);
    const std::int64_t now = Steady();
    // Creates the entry with 0 when the address has none. The reference stays valid because a
    // std::map does not move its elements.
    int& running = checksRunning[address];
    const bool submitted = workers.TrySubmit(
        [this, connection = caller.connection, id = request.Id(), address, work = std::move(work)] {
            std::function<Reply()> finish;
            try {
                finish = work();
            } catch (const std::exception& failure) {
                Platform::Log::Error("A password job failed: {}", failure.what());
                // A failed job still gets a finish, so the client receives an answer and the
                // continuation below still lowers the running count.
                finish = [] { return Reply::Error("server/error"); };
            }
            return [this, connection, id, address, finish = std::move(finish)] {
                // The count falls before the reply is worked out, and the entry goes with its last
                // job, so the map holds only addresses with work under way. The map has no lock:
                // this continuation must run on the thread that runs the handlers.
                if (const auto found = checksRunning.find(address);
                    found != checksRunning.end() && --found->second <= 0)
                    checksRunning.erase(found);
                answer(connection, id, finish);
            };
        });
    // A full pool is busy for everyone: try again in a moment.
    if (!submitted) {
        // Removes the entry that the look-up above has just created. With other jobs of the
        // address still running the count is above 0 and the entry stays.
        if (running == 0) checksRunning.erase(address);
        return Limited(1000);
    }
    // Reached only once the pool has accepted the job, so each count added here is matched by one
    // continuation, and a request refused by a full pool costs none of the caller's allowance.
    ++running;
    checksByConnection.Take(caller.connection, now);
    checksByAddress.Take(address, now);
    return Reply::Later();
}

// Answers at once, without the pool, since a guest has no password to hash. The checks run from
// the cheapest to the dearest: the form of the handle, the limits, then the query for a taken
// handle.
Reply AccountHandlers::Create(const Request& request, const Caller& caller) {
    const auto handle = AccountRules::Handle(request.String("handle"));
    if (!handle) return Reply::Error("handle/invalid");
    const std::string address = sessions.AddressOf(caller.connection);
    const std::int64_t now = Steady();
    if (const std::int64_t wait = std::max(guestsByConnection.WaitFor(caller.connection, now).value_or(0),
                                           guestsByAddress.WaitFor(address, now).value_or(0));
        wait > 0)
        return Limited(wait);
    if (accounts.HandleTaken(*handle)) return Reply::Error("handle/taken");
    const std::uint32_t userId = accounts.CreateGuest(*handle, Now());
    // Only accounts made count: a refused handle costs a look-up, not a row.
    guestsByConnection.Take(caller.connection, now);
    guestsByAddress.Take(address, now);
    // A guest has no password, so this token is what the client needs to sign in to the account
    // again through Auth.
    const std::string token = SignInWithNewToken(caller.connection, userId);
    Platform::Log::Info("Created guest account {} ({}) on connection {}", userId, *handle, caller.connection);
    return Reply::Ok("account/created", {{"name", *handle}, {"token", token}, {"userId", userId}});
}

// Finds the account, has the password checked on the pool and leaves the decision to FinishLogin.
// An unknown e-mail takes the same path as a known one, up to the same error.
Reply AccountHandlers::Login(const Request& request, const Caller& caller) {
    const std::string email = AccountRules::Trim(request.String("email"));
    const std::string password = request.String("password");
    // No stored password is longer than a registration accepts: a longer one is not hashed at all.
    if (password.size() > AccountRules::kMaxPassword) return Reply::Error("account/credentials");
    // Refused before the look-up: a flood costs no query, and the refusal does not depend on it.
    if (auto refused = OverCheckLimit(caller)) return std::move(*refused);
    // An unknown e-mail is checked against no hash, which costs as much as a real one: the time of
    // the answer tells nothing about which e-mails have accounts.
    const auto account = accounts.FindByEmail(email);
    // The 0 stands for no account. FinishLogin looks the id up only when the password matched.
    const std::uint32_t userId = account ? account->id : 0;
    std::string hash = account ? account->passwordHash : std::string();
    return CheckPassword(
        request, caller, [this, connection = caller.connection, userId, hash = std::move(hash), password] {
            const bool matches = Credentials::VerifyPassword(hash, password);
            // This inner function touches the store and the sessions, so the job only returns it;
            // it runs later, through answer.
            return std::function<Reply()>([=, this] { return FinishLogin(connection, userId, matches); });
        });
}

Reply AccountHandlers::FinishLogin(ConnectionId connection, std::uint32_t userId, bool matches) {
    // Read again: the account may have been banned while its password was checked.
    const auto account = matches ? accounts.Find(userId) : std::nullopt;
    // A wrong password, an unknown e-mail and an account that is gone all give this one error. The
    // ban below is told only to a caller whose password matched.
    if (!account) return Reply::Error("account/credentials");
    if (account->banned) return Reply::Error("account/banned");
    const std::string token = SignInWithNewToken(connection, account->id);
    Platform::Log::Info("Account {} logged in on connection {}", account->id, connection);
    return Reply::Ok("account/loggedin", {{"name", account->handle},
                                          {"token", token},
                                          {"userId", account->id},
                                          {"registered", account->Registered()}});
}

// Turns a signed-in guest into a registered account. All checks that need no hashing come first,
// so a request with a bad field or a used e-mail costs no password check.
Reply AccountHandlers::Register(const Request& request, const Caller& caller) {
    const auto firstName = AccountRules::Name(request.String("firstName"));
    const auto lastName = AccountRules::Name(request.String("lastName"));
    // The names fall back to empty text here and are refused further down, which keeps the order
    // of the errors: the account first, then e-mail, password, date of birth and names. The
    // password hash stays empty until the job fills it in.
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

    // The lambda is mutable because the job writes the hash into its own copy of registration and
    // then moves that copy on.
    return CheckPassword(request, caller, [this, userId = account->id, registration, password]() mutable {
        registration.passwordHash = Credentials::HashPassword(password);
        return std::function<Reply()>([this, userId, registration = std::move(registration)] {
            return FinishRegister(userId, registration);
        });
    });
}

Reply AccountHandlers::FinishRegister(std::uint32_t userId, const Registration& registration) {
    // Another registration of the account or of the e-mail may have finished meanwhile.
    const auto account = accounts.Find(userId);
    if (!account) return Reply::Error("account/invalid");
    if (account->Registered()) return Reply::Error("error/registered");
    // Two requests with the same e-mail can both pass the check in Register while their hashes are
    // being made; the first to finish gets the address and the second is refused here.
    if (accounts.EmailTaken(registration.email)) return Reply::Error("email/exists");
    // Storing the e-mail is what makes Registered() true from now on.
    accounts.Register(userId, registration);
    Platform::Log::Info("Account {} registered", userId);
    return Reply::Ok("account/registered");
}

// Signs in with a token from an earlier log-in or guest creation. The token is hashed as it was
// when issued and looked up by that hash.
Reply AccountHandlers::Auth(const Request& request, const Caller& caller) {
    const std::int64_t userId = request.Integer("userId");
    const std::string token = request.String("token");
    if (token.size() > AccountRules::kMaxToken) return Reply::Error("account/token");
    const std::string hash = Credentials::TokenHash(token);
    const auto owner = accounts.TokenOwner(hash);
    // The owner is widened to 64 bits for the comparison, so a negative or oversized userId cannot
    // wrap round to a real id.
    if (!owner || *owner != userId) return Reply::Error("account/token");
    const auto account = accounts.Find(userId);
    if (!account) return Reply::Error("account/token");
    if (account->banned) return Reply::Error("account/banned");
    // The session takes the hash of the same token and no new one is issued. Logging out here
    // therefore ends that token for other devices that hold it too.
    sessions.SignIn(caller.connection, account->id, hash);
    Platform::Log::Info("Account {} signed in on connection {}", account->id, caller.connection);
    return Reply::Ok("account/authorized", {{"registered", account->Registered()}});
}

// Any signed-in player may load any account, so the fields set first are the public ones.
// Balances, boosters, membership and online friends are added only for the caller's own account.
Reply AccountHandlers::Load(const Request& request, const Caller& caller) {
    const std::int64_t id = request.Integer("accountId");
    const auto account = accounts.Find(id);
    if (!account) return Reply::Error("account/invalid");

    Json data = {{"id", account->id},
                 {"name", account->handle},
                 {"exp", account->exp},
                 {"games", account->games},
                 {"wins", account->wins},
                 {"totalScore", account->totalScore},
                 {"avatarVersion", accounts.AvatarVersion(account->id)}};
    // An id compared with an empty optional is unequal, so a caller without a user id would get
    // the public part alone.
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

// Removes the token of this connection only; tokens issued by other log-ins keep working. The hash
// is read before SignOut, while the session is still signed in.
Reply AccountHandlers::Logout(const Request&, const Caller& caller) {
    const std::string hash = sessions.TokenHashOf(caller.connection);
    if (!hash.empty()) accounts.RemoveToken(hash);
    sessions.SignOut(caller.connection);
    Platform::Log::Info("Account {} logged out on connection {}", *caller.userId, caller.connection);
    return Reply::Ok("account/loggedout");
}

}  // namespace Server
