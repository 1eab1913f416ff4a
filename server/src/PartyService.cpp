// PartyService: teams in memory, their invitations and notices, and the hooks for matchmaking.
#include "PartyService.h"

#include "AccountStore.h"
#include "FriendService.h"
#include "SessionRegistry.h"
#include "UtcTime.h"

#include "platform/core/Log.h"

#include <algorithm>

namespace Server {
namespace {

// A linear scan is enough here: Invite keeps members and invitations together within kMaxSize, so
// both lists stay short.
bool Contains(const std::vector<std::uint32_t>& users, std::uint32_t userId) {
    return std::find(users.begin(), users.end(), userId) != users.end();
}

}  // namespace

// State is held twice: parties maps an id to its team, and partyOf maps a player back to that id.
// Whatever changes a member list must change partyOf as well. Nothing here takes a lock, so every
// call has to come from one thread. inGame may be empty; Create and Join test it before calling
// it.
PartyService::PartyService(AccountStore& accounts, SessionRegistry& sessions, FriendService& friends,
                           std::function<bool(std::uint32_t)> inGame)
    : accounts(accounts), sessions(sessions), friends(friends), inGame(std::move(inGame)) {}

// The handlers are bound to this, so the service has to outlive the router's use of them.
// Access::SignedIn matters to each one, because they dereference caller.userId without checking
// it.
void PartyService::Install(Router& router) {
    using namespace std::placeholders;
    router.Add("party/create", Access::SignedIn, std::bind(&PartyService::Create, this, _1, _2));
    router.Add("party/invite", Access::SignedIn, std::bind(&PartyService::Invite, this, _1, _2));
    router.Add("party/join", Access::SignedIn, std::bind(&PartyService::Join, this, _1, _2));
    router.Add("party/reject", Access::SignedIn, std::bind(&PartyService::Reject, this, _1, _2));
    router.Add("party/kick", Access::SignedIn, std::bind(&PartyService::Kick, this, _1, _2));
    router.Add("party/leave", Access::SignedIn, std::bind(&PartyService::Leave, this, _1, _2));
    router.Add("party/load", Access::SignedIn, std::bind(&PartyService::Load, this, _1, _2));
}

std::optional<std::int64_t> PartyService::PartyOf(std::uint32_t userId) const {
    const auto found = partyOf.find(userId);
    if (found == partyOf.end()) return std::nullopt;
    return found->second;
}

// Returns a copy, empty for a player without a team. at() throws if partyOf names a party that is
// gone, so a disbanded team must also vanish from partyOf.
std::vector<std::uint32_t> PartyService::Members(std::uint32_t userId) const {
    const auto party = PartyOf(userId);
    return party ? parties.at(*party).members : std::vector<std::uint32_t>{};
}

// The leader is whoever stands first in members. Join appends at the end, Kick refuses the leader,
// and a leader's departure erases the whole party, so front() always has an element.
std::optional<std::uint32_t> PartyService::LeaderOf(std::int64_t partyId) const {
    const auto found = parties.find(partyId);
    if (found == parties.end()) return std::nullopt;
    return found->second.members.front();
}

bool PartyService::IsLeader(std::uint32_t userId) const {
    const auto party = PartyOf(userId);
    return party && LeaderOf(*party) == userId;
}

bool PartyService::IsQueued(std::int64_t partyId) const {
    const auto found = parties.find(partyId);
    return found != parties.end() && found->second.queued;
}

// The pointer goes stale once the party is erased, which LeaveParty does when a leader leaves.
PartyService::Party* PartyService::Find(std::int64_t partyId) {
    const auto found = parties.find(partyId);
    return found == parties.end() ? nullptr : &found->second;
}

// An unknown party and one the player doesn't belong to both give nullptr, so callers answer
// party/invalid without telling them apart.
PartyService::Party* PartyService::MemberParty(const Request& request, std::uint32_t userId) {
    Party* party = Find(request.Integer("party"));
    return party && Contains(party->members, userId) ? party : nullptr;
}

// Passing 0 as except leaves nobody out, since Invite never lets id 0 into a team.
void PartyService::Update(const Party& party, const char* type, std::uint32_t player, std::uint32_t except) {
    for (const auto member : party.members)
        if (member != except) sessions.Push(member, "party/update", {{"type", type}, {"player", player}});
}

// Each member's own account is read, so everyone receives their personal ticket count. A member
// whose account can't be found is skipped.
void PartyService::PushTickets(const Party& party, const char* type, std::uint32_t except) {
    for (const auto member : party.members) {
        if (member == except) continue;
        const auto account = accounts.Find(member);
        if (!account) continue;
        sessions.Push(member, "party/update",
                      {{"type", type},
                       {"tickets", account->tickets},
                       {"lastTicket", UtcTime::Format(account->lastTicket)}});
    }
}

void PartyService::Queued(std::int64_t partyId) {
    Party* party = Find(partyId);
    if (!party) return;
    party->queued = true;
    PushTickets(*party, "queued", party->members.front());
}

// Does nothing unless the party is still marked as queued, so a second call pushes no second
// notice. BreakQueue relies on this.
void PartyService::Dequeued(std::int64_t partyId, std::uint32_t except) {
    Party* party = Find(partyId);
    if (!party || !party->queued) return;
    party->queued = false;
    PushTickets(*party, "dequeued", except);
}

// Clears the mark without a push, so a later Dequeued or BreakQueue for the same queueing stays
// silent.
void PartyService::MatchFound(std::int64_t partyId) {
    if (Party* party = Find(partyId)) party->queued = false;
}

// The listener may call Dequeued itself while handling queueBroken; the call below then finds the
// mark cleared and returns. Either way the party is no longer queued afterwards.
void PartyService::BreakQueue(Party& party) {
    if (!party.queued) return;
    if (queueBroken) queueBroken(party.id);
    Dequeued(party.id);  // when the listener did not
}

void PartyService::LeaveParty(std::uint32_t userId) {
    const auto partyId = PartyOf(userId);
    if (!partyId) return;
    Party& party = parties.at(*partyId);
    // Runs while the leaver is still in members, so they get the dequeued notice with their
    // tickets too.
    BreakQueue(party);
    if (party.members.front() == userId) {
        for (const auto member : party.members) {
            partyOf.erase(member);
            if (member != userId)
                sessions.Push(member, "party/update", {{"type", "disbanded"}, {"player", userId}});
        }
        Platform::Log::Info("Party {} disbanded: its leader {} left", party.id, userId);
        // Must come last: party refers into this map entry, and the loop and the log line still
        // read it. Open invitations disappear with it.
        parties.erase(*partyId);
        return;
    }
    std::erase(party.members, userId);
    partyOf.erase(userId);
    Platform::Log::Info("Player {} left party {}", userId, party.id);
    // Sent after the removal, so only the remaining members hear it.
    Update(party, "left", userId, 0);
}

// Invitations have no index by player, so every party is searched. The remaining members see the
// same "rejected" notice as after a real refusal.
void PartyService::Offline(std::uint32_t userId) {
    LeaveParty(userId);
    for (auto& [id, party] : parties) {
        if (!Contains(party.invited, userId)) continue;
        std::erase(party.invited, userId);
        Update(party, "rejected", userId, 0);
    }
}

Reply PartyService::Create(const Request&, const Caller& caller) {
    const std::uint32_t me = *caller.userId;
    if (inGame && inGame(me)) return Reply::Error("error/ingame");
    // A player who asks for a new team has given up the old one.
    LeaveParty(me);
    // Ids count upwards, so an invitation to a disbanded party can't match a newer one.
    const std::int64_t id = nextId++;
    parties[id] = Party{id, {me}, {}, false};
    partyOf[me] = id;
    Platform::Log::Info("Player {} created party {}", me, id);
    return Reply::Ok("party/created", {{"id", id}});
}

Reply PartyService::Invite(const Request& request, const Caller& caller) {
    const std::uint32_t me = *caller.userId;
    const std::int64_t player = request.Integer("player");
    Party* party = MemberParty(request, me);
    if (!party) return Reply::Error("party/invalid");
    if (party->members.front() != me) return Reply::Error("party/leader");
    // The range is checked in 64 bits before narrowing; otherwise 4294967297 would turn into
    // player 1.
    if (player <= 0 || player > std::int64_t{UINT32_MAX} || player == me) return Reply::Error("party/player");
    const auto target = static_cast<std::uint32_t>(player);
    if (Contains(party->members, target)) return Reply::Error("party/member");
    if (!friends.AreFriends(me, target)) return Reply::Error("party/friend");
    if (!sessions.Online(target)) return Reply::Error("user/offline");
    // A repeated invitation is pushed to the player again but takes no second place and isn't
    // announced to the team.
    const bool again = Contains(party->invited, target);
    // Open invitations reserve places: if kMaxSize were 4, two members and two invitations would
    // leave no room. Join therefore needs no size check of its own.
    if (!again && party->members.size() + party->invited.size() >= kMaxSize)
        return Reply::Error("party/full");
    // Looked up before the list changes, so a failure leaves the party as it was.
    const auto leader = accounts.Find(me);
    if (!leader) return Reply::Error("account/invalid");
    if (!again) party->invited.push_back(target);
    sessions.Push(target, "party/invite", {{"party", party->id}, {"sender", leader->handle}});
    if (!again) Update(*party, "invited", target, 0);
    Platform::Log::Info("Party {}: {} invited {}", party->id, me, target);
    return Reply::Ok("party/invite/sent", {{"party", party->id}, {"player", target}});
}

Reply PartyService::Join(const Request& request, const Caller& caller) {
    const std::uint32_t me = *caller.userId;
    Party* party = Find(request.Integer("party"));
    if (!party || !Contains(party->invited, me)) return Reply::Error("party/invalid");
    if (inGame && inGame(me)) return Reply::Error("error/ingame");
    // The invitation is kept, so the player can try again once the team has left the queue.
    if (party->queued) return Reply::Error("party/queued");
    // Joining one team leaves the one the player was in (and ends it, when the player led it).
    LeaveParty(me);
    // party still points to a live entry: Invite refuses members, so the team LeaveParty may have
    // erased was a different one.
    std::erase(party->invited, me);
    party->members.push_back(me);
    partyOf[me] = party->id;
    Platform::Log::Info("Player {} joined party {}", me, party->id);
    Update(*party, "joined", me, 0);
    return Reply::Ok("party/joined", {{"party", party->id}});
}

Reply PartyService::Reject(const Request& request, const Caller& caller) {
    const std::uint32_t me = *caller.userId;
    Party* party = Find(request.Integer("party"));
    if (!party || !Contains(party->invited, me)) return Reply::Error("party/invalid");
    // Members don't change, so a queued team stays queued.
    std::erase(party->invited, me);
    Update(*party, "rejected", me, 0);
    return Reply::Ok("party/rejected", {{"party", party->id}});
}

Reply PartyService::Kick(const Request& request, const Caller& caller) {
    const std::uint32_t me = *caller.userId;
    const std::int64_t player = request.Integer("player");
    Party* party = MemberParty(request, me);
    if (!party) return Reply::Error("party/invalid");
    if (party->members.front() != me) return Reply::Error("party/leader");
    // Ids are compared in 64 bits, so an out-of-range number matches nobody and the cast below
    // loses nothing. Excluding me keeps the leader from removing themselves and leaving the team
    // without its first member.
    const bool member = player != me && std::any_of(party->members.begin(), party->members.end(),
                                                    [player](std::uint32_t id) { return id == player; });
    const bool invited = std::any_of(party->invited.begin(), party->invited.end(),
                                     [player](std::uint32_t id) { return id == player; });
    if (!member && !invited) return Reply::Error("party/player");
    const auto target = static_cast<std::uint32_t>(player);
    if (member) {
        BreakQueue(*party);
        // The removed member hears it too: its team screen reloads and finds no team.
        Update(*party, "kicked", target, 0);
        // Both removals follow the notice, because Update reaches only those still in members.
        std::erase(party->members, target);
        partyOf.erase(target);
    } else {
        std::erase(party->invited, target);
        Update(*party, "kicked", target, 0);
    }
    Platform::Log::Info("Party {}: leader {} removed {}", party->id, me, target);
    return Reply::Ok("party/kicked", {{"party", party->id}, {"player", target}});
}

Reply PartyService::Leave(const Request& request, const Caller& caller) {
    const std::uint32_t me = *caller.userId;
    Party* party = MemberParty(request, me);
    if (!party) return Reply::Error("party/invalid");
    // Copied first, because LeaveParty erases the party when its leader leaves.
    const std::int64_t id = party->id;
    LeaveParty(me);
    return Reply::Ok("party/left", {{"party", id}});
}

// Lists members first, then invitations. Members {7, 9} with 4 invited give 7 with rank 0, 9 with
// rank 1, both accepted, and 4 with rank 1, not accepted. A missing account yields an empty name
// instead of dropping the row.
Reply PartyService::Load(const Request& request, const Caller& caller) {
    const Party* party = MemberParty(request, *caller.userId);
    if (!party) return Reply::Error("party/invalid");
    Json players = Json::array();
    const auto add = [&](std::uint32_t userId, int rank, bool accepted) {
        const auto account = accounts.Find(userId);
        players.push_back({{"id", userId},
                           {"name", account ? account->handle : std::string()},
                           {"rank", rank},
                           {"accepted", accepted}});
    };
    for (std::size_t i = 0; i < party->members.size(); ++i) add(party->members[i], i == 0 ? 0 : 1, true);
    for (const auto invited : party->invited) add(invited, 1, false);
    return Reply::Ok("party/loaded", {{"players", std::move(players)}});
}

}  // namespace Server
