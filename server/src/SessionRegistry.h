// SessionRegistry: every open game connection and the account it is signed in to. An account is
// signed in on one connection at a time: signing it in elsewhere sends the older connection "bye"
// and closes it. A presence listener hears when an account comes online or goes offline; moving an
// account to a new connection is neither.
#pragma once

#include "Peer.h"
#include "Router.h"

#include "Json.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Server {

class SessionRegistry {
  public:
    using PresenceListener = std::function<void(std::uint32_t userId, bool online)>;
    // One listener; it may send frames but must not open, close or sign in connections.
    void OnPresence(PresenceListener listener) { presence = std::move(listener); }

    void Open(ConnectionId connection, std::shared_ptr<Peer> peer);
    void Close(ConnectionId connection);
    bool IsOpen(ConnectionId connection) const { return sessions.contains(connection); }

    // Signs the connection in to userId with the token whose hash is given.
    void SignIn(ConnectionId connection, std::uint32_t userId, std::string tokenHash);
    void SignOut(ConnectionId connection);
    std::optional<std::uint32_t> UserOf(ConnectionId connection) const;
    // The hash of the token the connection signed in with, empty when none.
    std::string TokenHashOf(ConnectionId connection) const;
    // The peer address of the connection, empty when it is not open.
    std::string AddressOf(ConnectionId connection) const;

    void Send(ConnectionId connection, std::string frame);
    // Sends to the connection the account is signed in on; false when it is offline.
    bool SendToUser(std::uint32_t userId, std::string frame);
    bool Online(std::uint32_t userId) const { return connectionOf.contains(userId); }
    // The push {"type":type,"data":data} to the account's connection; false when it is offline.
    bool Push(std::uint32_t userId, std::string_view type, const Json& data);
    // Every account signed in now, by id.
    std::vector<std::uint32_t> OnlineUsers() const;
    void Broadcast(const std::string& frame);
    // Sends "bye" to every connection and closes them all.
    void SayByeToAll();

  private:
    struct Session {
        std::shared_ptr<Peer> peer;
        std::optional<std::uint32_t> userId;
        std::string tokenHash;
    };
    // Returns the account the connection was signed in to.
    std::optional<std::uint32_t> SayBye(Session& session);
    void Tell(std::uint32_t userId, bool online) const;

    std::map<ConnectionId, Session> sessions;
    std::map<std::uint32_t, ConnectionId> connectionOf;
    PresenceListener presence;
};

}  // namespace Server
