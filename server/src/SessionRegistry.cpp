// SessionRegistry: open connections and who is signed in on them.
#include "SessionRegistry.h"

#include "platform/core/Log.h"

namespace Server {

// Keeps two maps in step: sessions holds the peer and the optional account of each connection, and
// connectionOf leads from a signed-in account back to its connection. SignIn, SignOut and SayBye
// change both, while sends by account go through connectionOf first and sessions second. Presence
// is told after both maps are updated, so a listener that asks Online or sends a frame meets the
// new state. A connection has to be opened before it can sign in; calls for an unknown connection
// do nothing or return an empty value.
void SessionRegistry::Open(ConnectionId connection, std::shared_ptr<Peer> peer) {
    sessions[connection] = Session{std::move(peer), std::nullopt, {}};
}

void SessionRegistry::Close(ConnectionId connection) {
    // Signing out needs the entry to find the account. With the entry erased first, connectionOf
    // would keep pointing at a connection that is gone and nobody would hear that the account went
    // offline.
    SignOut(connection);
    sessions.erase(connection);
}

// Leaves the entry in sessions, so callers can use this while they loop over the map; Close erases
// it later. It tells no presence either: the caller knows whether the account is leaving or only
// moving.
std::optional<std::uint32_t> SessionRegistry::SayBye(Session& session) {
    session.peer->Send("bye");
    session.peer->Close();
    const auto user = session.userId;
    if (user) connectionOf.erase(*user);
    session.userId.reset();
    session.tokenHash.clear();
    return user;
}

void SessionRegistry::Tell(std::uint32_t userId, bool online) const {
    if (presence) presence(userId, online);
}

void SessionRegistry::SignIn(ConnectionId connection, std::uint32_t userId, std::string tokenHash) {
    const auto found = sessions.find(connection);
    if (found == sessions.end()) return;
    // Read before the loop, because SayBye drops the account's mapping. When account 7 moves from
    // connection 1 to 2, this is true, 7 is then mapped to 2, and no presence is told.
    const bool wasOnline = Online(userId);
    for (auto& [other, session] : sessions) {
        if (other == connection || session.userId != userId) continue;
        Platform::Log::Info("Account {} signed in on connection {}; closing its older connection {}", userId,
                            connection, other);
        SayBye(session);
    }
    const auto previous = found->second.userId;
    // A connection that switches accounts must release the old one, or frames for that account
    // would reach the new one.
    if (previous && *previous != userId) connectionOf.erase(*previous);
    found->second.userId = userId;
    found->second.tokenHash = std::move(tokenHash);
    connectionOf[userId] = connection;
    if (previous && *previous != userId) Tell(*previous, false);
    if (!wasOnline) Tell(userId, true);
}

void SessionRegistry::SignOut(ConnectionId connection) {
    const auto found = sessions.find(connection);
    if (found == sessions.end()) return;
    const auto user = found->second.userId;
    bool wentOffline = false;
    if (user) {
        const auto owner = connectionOf.find(*user);
        // Only the connection the account is mapped to can take it offline. A connection that got
        // "bye" has no userId left, so closing it later tells nothing.
        wentOffline = owner != connectionOf.end() && owner->second == connection;
        if (wentOffline) connectionOf.erase(owner);
    }
    found->second.userId.reset();
    found->second.tokenHash.clear();
    if (wentOffline) Tell(*user, false);
}

std::optional<std::uint32_t> SessionRegistry::UserOf(ConnectionId connection) const {
    const auto found = sessions.find(connection);
    return found == sessions.end() ? std::nullopt : found->second.userId;
}

std::string SessionRegistry::TokenHashOf(ConnectionId connection) const {
    const auto found = sessions.find(connection);
    return found == sessions.end() ? std::string() : found->second.tokenHash;
}

std::string SessionRegistry::AddressOf(ConnectionId connection) const {
    const auto found = sessions.find(connection);
    return found == sessions.end() ? std::string() : found->second.peer->Address();
}

void SessionRegistry::Send(ConnectionId connection, std::string frame) {
    const auto found = sessions.find(connection);
    if (found != sessions.end()) found->second.peer->Send(std::move(frame));
}

bool SessionRegistry::SendToUser(std::uint32_t userId, std::string frame) {
    const auto owner = connectionOf.find(userId);
    if (owner == connectionOf.end()) return false;
    Send(owner->second, std::move(frame));
    return true;
}

bool SessionRegistry::Push(std::uint32_t userId, std::string_view type, const Json& data) {
    return SendToUser(userId, PushFrame(type, data));
}

std::vector<std::uint32_t> SessionRegistry::OnlineUsers() const {
    std::vector<std::uint32_t> users;
    users.reserve(connectionOf.size());
    for (const auto& [user, connection] : connectionOf) users.push_back(user);
    return users;
}

void SessionRegistry::Broadcast(const std::string& frame) {
    for (auto& [connection, session] : sessions) session.peer->Send(frame);
}

void SessionRegistry::SayByeToAll() {
    // Listeners run after the loop, when every account is already signed out, so none of them sees
    // a half-finished shutdown.
    std::vector<std::uint32_t> gone;
    for (auto& [connection, session] : sessions)
        if (const auto user = SayBye(session)) gone.push_back(*user);
    for (const auto user : gone) Tell(user, false);
}

}  // namespace Server
