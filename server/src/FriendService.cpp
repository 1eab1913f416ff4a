// FriendService: friend requests and friendships in the database, and friends' presence.
#include "FriendService.h"

#include "AccountRules.h"
#include "AccountStore.h"
#include "Database.h"
#include "SessionRegistry.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace Server {
namespace {

// Keeps each friend request and friendship as one row of the friendships table: requester and
// addressee say who asked whom, and accepted turns the request into a friendship. The request
// handlers resolve the caller and the other player, look the row up through Between or RecordById,
// and then insert, update or delete it. List and Friends read rows from both sides, since a player
// may stand in either column. Presence is not stored here but asked from the session registry.
// FirstRecord reads these columns by position, so their order must match it.
constexpr std::string_view kRecordColumns = "SELECT id, requester, addressee, accepted FROM friendships ";

}  // namespace

FriendService::FriendService(Database& db, AccountStore& accounts, SessionRegistry& sessions)
    : db(db), accounts(accounts), sessions(sessions) {}

// The bound handlers keep a bare this, so the service must live as long as the router can call
// them. They read caller.userId without a check and rely on Access::SignedIn for it to be set.
void FriendService::Install(Router& router) {
    using namespace std::placeholders;
    router.Add("friend/list", Access::SignedIn, std::bind(&FriendService::List, this, _1, _2));
    router.Add("friend/add/handle", Access::SignedIn, std::bind(&FriendService::AddByHandle, this, _1, _2));
    router.Add("friend/add/id", Access::SignedIn, std::bind(&FriendService::AddById, this, _1, _2));
    router.Add("friend/accept", Access::SignedIn, std::bind(&FriendService::Accept, this, _1, _2));
    router.Add("friend/remove", Access::SignedIn, std::bind(&FriendService::Remove, this, _1, _2));
}

// The CASE picks whichever side of the row is not the player: for a row 5 to 9, player 5 gets 9
// and player 9 gets 5. Pending requests are left out.
std::vector<std::uint32_t> FriendService::Friends(std::uint32_t userId) {
    Statement& statement = db.Query(
        "SELECT CASE WHEN requester = ?1 THEN addressee ELSE requester END FROM friendships "
        "WHERE accepted = 1 AND (requester = ?1 OR addressee = ?1) ORDER BY id",
        userId);
    std::vector<std::uint32_t> friends;
    while (statement.Step()) friends.push_back(static_cast<std::uint32_t>(statement.Integer(0)));
    // The ids are copied out and the statement reset before returning, so callers can run queries
    // of their own while they walk the list.
    statement.Reset();
    return friends;
}

// A request that is still pending does not count, and neither does a pair without a row.
bool FriendService::AreFriends(std::uint32_t a, std::uint32_t b) {
    const auto record = Between(a, b);
    return record && record->accepted;
}

std::int64_t FriendService::OnlineFriends(std::uint32_t userId) {
    std::int64_t online = 0;
    for (const auto friendId : Friends(userId))
        if (sessions.Online(friendId)) ++online;
    return online;
}

void FriendService::PresenceChanged(std::uint32_t userId, bool online) {
    for (const auto friendId : Friends(userId))
        sessions.Push(friendId, "friend/update", {{"player", userId}, {"online", online}});
}

// Finds the row whichever of the two asked first, so the order of a and b does not matter. Add
// relies on this to keep a second row for the same pair from being inserted.
std::optional<FriendService::Record> FriendService::Between(std::uint32_t a, std::uint32_t b) {
    return FirstRecord(db.Query(std::string(kRecordColumns) + "WHERE (requester = ?1 AND addressee = ?2) OR "
                                                              "(requester = ?2 AND addressee = ?1)",
                                a, b));
}

std::optional<FriendService::Record> FriendService::RecordById(std::int64_t id) {
    return FirstRecord(db.Query(std::string(kRecordColumns) + "WHERE id = ?1", id));
}

// Takes at most one row and copies its values before the reset, so the record stays usable after
// the statement is run again. No row gives an empty optional.
std::optional<FriendService::Record> FriendService::FirstRecord(Statement& statement) {
    std::optional<Record> record;
    if (statement.Step())
        record = Record{statement.Integer(0), static_cast<std::uint32_t>(statement.Integer(1)),
                        static_cast<std::uint32_t>(statement.Integer(2)), statement.Integer(3) != 0};
    statement.Reset();
    return record;
}

// Sorts the caller's rows into three lists: accepted ones into friends, unaccepted ones the caller
// sent into pending, and those the caller received into requests. Only friends carry "online", so
// a pending request does not reveal presence.
Reply FriendService::List(const Request&, const Caller& caller) {
    const std::uint32_t me = *caller.userId;
    Json friends = Json::array(), pending = Json::array(), requests = Json::array();
    Statement& statement = db.Query(
        "SELECT f.id, f.requester, f.accepted, a.id, a.handle FROM friendships f "
        "JOIN accounts a ON a.id = CASE WHEN f.requester = ?1 THEN f.addressee ELSE f.requester END "
        "WHERE f.requester = ?1 OR f.addressee = ?1 ORDER BY f.id",
        me);
    while (statement.Step()) {
        const std::int64_t id = statement.Integer(0);
        const bool sent = statement.Integer(1) == me;
        const bool accepted = statement.Integer(2) != 0;
        const auto other = static_cast<std::uint32_t>(statement.Integer(3));
        Json entry = {{"id", id}, {"handle", statement.Text(4)}, {"userId", other}};
        if (accepted) {
            entry["online"] = sessions.Online(other);
            friends.push_back(std::move(entry));
        } else {
            (sent ? pending : requests).push_back(std::move(entry));
        }
    }
    statement.Reset();
    return Reply::Ok("friend/list", {{"friends", std::move(friends)},
                                     {"pending", std::move(pending)},
                                     {"requests", std::move(requests)}});
}

// A handle the rules reject and a handle nobody has both reach Add as an empty target and get the
// same "user/unknown".
Reply FriendService::AddByHandle(const Request& request, const Caller& caller) {
    const auto handle = AccountRules::Handle(request.String("handle"));
    return Add(*caller.userId, handle ? accounts.IdOfHandle(*handle) : std::nullopt);
}

Reply FriendService::AddById(const Request& request, const Caller& caller) {
    const std::int64_t id = request.Integer("userId");
    std::optional<std::uint32_t> target;
    if (id > 0 && accounts.Find(id)) target = static_cast<std::uint32_t>(id);
    return Add(*caller.userId, target);
}

// Shared end of both add requests. The existing row is looked at before the limit, so answering a
// request by asking back still works for a player with a full list: it updates a row and adds
// none.
Reply FriendService::Add(std::uint32_t me, std::optional<std::uint32_t> target) {
    if (!target) return Reply::Error("user/unknown");
    if (*target == me) return Reply::Error("user/invalid");
    if (const auto record = Between(me, *target)) {
        // A request the other player sent already: asking back makes the two friends.
        if (!record->accepted && record->requester == *target) {
            db.Run("UPDATE friendships SET accepted = 1 WHERE id = ?1", record->id);
            Platform::Log::Info("Players {} and {} are friends (mutual requests)", me, *target);
            return Reply::Ok("friend/added", {{"id", record->id}, {"accepted", true}});
        }
        return Reply::Error("error/foes");  // friends already, or asked already
    }
    // The limit holds for both sides, because the new row counts for the addressee too. With 199
    // records a player can still get one more; with 200 the request is refused. Pending requests
    // count like friendships.
    for (const auto player : {me, *target}) {
        Statement& count =
            db.Query("SELECT COUNT(*) FROM friendships WHERE requester = ?1 OR addressee = ?1", player);
        const std::int64_t records = count.Step() ? count.Integer(0) : 0;
        count.Reset();
        if (records >= kMaxRecords) return Reply::Error("error/foes");
    }
    db.Run("INSERT INTO friendships (requester, addressee, created) VALUES (?1, ?2, ?3)", me, *target,
           Platform::Time::Instance().UnixMillis());
    // Must directly follow the INSERT, since another insert in between would change the id that is
    // reported.
    const std::int64_t id = db.LastInsertId();
    Platform::Log::Info("Player {} asked player {} to be friends (record {})", me, *target, id);
    return Reply::Ok("friend/added", {{"id", id}, {"accepted", false}});
}

// Only the addressee may accept, so a requester cannot confirm a request of their own. A missing
// row, an accepted one and somebody else's all get the same error, which tells the caller nothing
// about other players' records.
Reply FriendService::Accept(const Request& request, const Caller& caller) {
    const auto record = RecordById(request.Integer("friendId"));
    if (!record || record->accepted || record->addressee != *caller.userId)
        return Reply::Error("friend/invalid");
    db.Run("UPDATE friendships SET accepted = 1 WHERE id = ?1", record->id);
    Platform::Log::Info("Player {} accepted player {} as a friend", record->addressee, record->requester);
    return Reply::Ok("friend/accepted", {{"id", record->id}});
}

// Removes a friendship, withdraws a sent request or declines a received one, since both sides may
// delete the row whether or not it is accepted.
Reply FriendService::Remove(const Request& request, const Caller& caller) {
    const std::uint32_t me = *caller.userId;
    const std::int64_t friendId = request.Integer("friendId");
    // The friends list names the record, the profile screen the other player.
    std::optional<Record> record;
    // The number itself tells which kind of id it is: 4294967296 and above is a record id, 1 to
    // 4294967295 a user id. Zero and negative numbers leave record empty and end in
    // "friend/invalid".
    if (friendId >= kFirstRecordId)
        record = RecordById(friendId);
    else if (friendId > 0 && friendId <= std::int64_t{UINT32_MAX})
        record = Between(me, static_cast<std::uint32_t>(friendId));
    // A record id can name a row between two other players, so the caller must be one of its two
    // sides before it is deleted.
    if (!record || (record->requester != me && record->addressee != me))
        return Reply::Error("friend/invalid");
    db.Run("DELETE FROM friendships WHERE id = ?1", record->id);
    Platform::Log::Info("Player {} removed friend record {}", me, record->id);
    return Reply::Ok("friend/removed", {{"id", record->id}});
}

}  // namespace Server
