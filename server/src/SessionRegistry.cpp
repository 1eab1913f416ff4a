// SessionRegistry: open connections and who is signed in on them.
#include "SessionRegistry.h"

#include "platform/core/Log.h"

namespace Server {

void SessionRegistry::Open(ConnectionId connection, std::shared_ptr<Peer> peer) {
    sessions[connection] = Session{std::move(peer), std::nullopt, {}};
}

void SessionRegistry::Close(ConnectionId connection) {
    SignOut(connection);
    sessions.erase(connection);
}

void SessionRegistry::SayBye(Session& session) {
    session.peer->Send("bye");
    session.peer->Close();
    if (session.userId) connectionOf.erase(*session.userId);
    session.userId.reset();
    session.tokenHash.clear();
}

void SessionRegistry::SignIn(ConnectionId connection, std::uint32_t userId, std::string tokenHash) {
    const auto found = sessions.find(connection);
    if (found == sessions.end()) return;
    for (auto& [other, session] : sessions) {
        if (other == connection || session.userId != userId) continue;
        Platform::Log::Info("Account {} signed in on connection {}; closing its older connection {}", userId,
                            connection, other);
        SayBye(session);
    }
    if (found->second.userId && *found->second.userId != userId) connectionOf.erase(*found->second.userId);
    found->second.userId = userId;
    found->second.tokenHash = std::move(tokenHash);
    connectionOf[userId] = connection;
}

void SessionRegistry::SignOut(ConnectionId connection) {
    const auto found = sessions.find(connection);
    if (found == sessions.end()) return;
    if (found->second.userId) {
        const auto owner = connectionOf.find(*found->second.userId);
        if (owner != connectionOf.end() && owner->second == connection) connectionOf.erase(owner);
    }
    found->second.userId.reset();
    found->second.tokenHash.clear();
}

std::optional<std::uint32_t> SessionRegistry::UserOf(ConnectionId connection) const {
    const auto found = sessions.find(connection);
    return found == sessions.end() ? std::nullopt : found->second.userId;
}

std::string SessionRegistry::TokenHashOf(ConnectionId connection) const {
    const auto found = sessions.find(connection);
    return found == sessions.end() ? std::string() : found->second.tokenHash;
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

void SessionRegistry::Broadcast(const std::string& frame) {
    for (auto& [connection, session] : sessions) session.peer->Send(frame);
}

void SessionRegistry::SayByeToAll() {
    for (auto& [connection, session] : sessions) SayBye(session);
}

}  // namespace Server
