// PartyService: teams (parties) of one leader and members that queue for Battle together — the
// "party/*" requests and the "party/update" pushes. Parties live in memory only and end with the
// server. Matchmaking reads a party through Members, LeaderOf and PartyOf and reports queue changes
// through Queued, Dequeued and MatchFound; when a queued party changes, PartyService first calls the
// listener set with OnQueueBroken so that matchmaking takes the party out of its queue.
#pragma once

#include "Reply.h"
#include "Request.h"
#include "Router.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace Server {

class AccountStore;
class FriendService;
class SessionRegistry;

class PartyService {
  public:
    // Members and open invitations together, the leader included.
    static constexpr std::size_t kMaxSize = 5;

    // inGame: whether the player takes part in a match now (a player in a match cannot make a team).
    PartyService(AccountStore& accounts, SessionRegistry& sessions, FriendService& friends,
                 std::function<bool(std::uint32_t)> inGame);
    void Install(Router& router);

    // For matchmaking.
    // The party the player is a member of (invitations do not count).
    std::optional<std::int64_t> PartyOf(std::uint32_t userId) const;
    // The members of the player's party, leader first, then in the order they joined; empty when
    // the player has no party.
    std::vector<std::uint32_t> Members(std::uint32_t userId) const;
    // The leader of the party, or nothing when there is no such party.
    std::optional<std::uint32_t> LeaderOf(std::int64_t partyId) const;
    bool IsLeader(std::uint32_t userId) const;
    bool IsQueued(std::int64_t partyId) const;
    // The party went into the queue: pushes "party/update" "queued" with their own tickets and
    // lastTicket to every member but the leader (whose "matchmaking/queued" reply carries them).
    void Queued(std::int64_t partyId);
    // The party left the queue: pushes "dequeued" with tickets and lastTicket to every member but
    // except (0: to all of them, the leader too).
    void Dequeued(std::int64_t partyId, std::uint32_t except = 0);
    // The party's match was found: no longer queued, no push (the match's own pushes follow).
    void MatchFound(std::int64_t partyId);
    // Called before a queued party loses or gains anyone; the listener takes it out of the queue
    // (and calls Dequeued). Without a listener the party is simply marked as not queued.
    void OnQueueBroken(std::function<void(std::int64_t partyId)> listener) {
        queueBroken = std::move(listener);
    }

    // The player went offline: leaves the party (a leader's party ends) and drops its invitations.
    void Offline(std::uint32_t userId);

    Reply Create(const Request& request, const Caller& caller);
    Reply Invite(const Request& request, const Caller& caller);
    Reply Join(const Request& request, const Caller& caller);
    Reply Reject(const Request& request, const Caller& caller);
    Reply Kick(const Request& request, const Caller& caller);
    Reply Leave(const Request& request, const Caller& caller);
    Reply Load(const Request& request, const Caller& caller);

  private:
    struct Party {
        std::int64_t id = 0;
        std::vector<std::uint32_t> members;  // the leader first
        std::vector<std::uint32_t> invited;  // in the order they were invited
        bool queued = false;
    };

    Party* Find(std::int64_t partyId);
    // The party of the request's "party" member when the caller is a member of it.
    Party* MemberParty(const Request& request, std::uint32_t userId);
    // Pushes "party/update" {type, player} to every member but except.
    void Update(const Party& party, const char* type, std::uint32_t player, std::uint32_t except);
    void BreakQueue(Party& party);
    // Takes the player out of its party: a leader ends it ("disbanded" to the others), a member
    // leaves it ("left" to the others).
    void LeaveParty(std::uint32_t userId);
    void PushTickets(const Party& party, const char* type, std::uint32_t except);

    AccountStore& accounts;
    SessionRegistry& sessions;
    FriendService& friends;
    std::function<bool(std::uint32_t)> inGame;
    std::function<void(std::int64_t)> queueBroken;
    std::map<std::int64_t, Party> parties;
    std::map<std::uint32_t, std::int64_t> partyOf;
    std::int64_t nextId = 1;
};

}  // namespace Server
