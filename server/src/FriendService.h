// FriendService: the "friend/*" requests — the friend list, requests by handle and by id,
// accepting, removing — and the "friend/update" pushes when a friend comes online or goes offline.
// Friendships live in the database; who is online comes from the session registry.
#pragma once

#include "Reply.h"
#include "Request.h"
#include "Router.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Server {

class AccountStore;
class Database;
class SessionRegistry;
class Statement;

class FriendService {
  public:
    // Friends and requests (sent and received together) one player may hold.
    static constexpr int kMaxRecords = 200;
    // Record ids start above every user id.
    static constexpr std::int64_t kFirstRecordId = std::int64_t{1} << 32;

    FriendService(Database& db, AccountStore& accounts, SessionRegistry& sessions);
    void Install(Router& router);

    // The player's friends (accepted), by user id.
    std::vector<std::uint32_t> Friends(std::uint32_t userId);
    bool AreFriends(std::uint32_t a, std::uint32_t b);
    // How many of the player's friends are online now.
    std::int64_t OnlineFriends(std::uint32_t userId);
    // Tells the player's online friends that the player came online or went offline.
    void PresenceChanged(std::uint32_t userId, bool online);

    Reply List(const Request& request, const Caller& caller);
    Reply AddByHandle(const Request& request, const Caller& caller);
    Reply AddById(const Request& request, const Caller& caller);
    Reply Accept(const Request& request, const Caller& caller);
    Reply Remove(const Request& request, const Caller& caller);

  private:
    struct Record {
        std::int64_t id = 0;
        std::uint32_t requester = 0, addressee = 0;
        bool accepted = false;
    };
    std::optional<Record> Between(std::uint32_t a, std::uint32_t b);
    std::optional<Record> RecordById(std::int64_t id);
    // The statement's first row as a record (columns of kRecordColumns); resets the statement.
    static std::optional<Record> FirstRecord(Statement& statement);
    Reply Add(std::uint32_t userId, std::optional<std::uint32_t> target);

    Database& db;
    AccountStore& accounts;
    SessionRegistry& sessions;
};

}  // namespace Server
