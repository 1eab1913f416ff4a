// ChatService: the three chat channels — "chat/global" to every signed-in player, "chat/party" to
// the sender's team and "chat/game" to the sender's match — each line pushed to everyone on the
// channel but its sender, who shows its own line at once.
#pragma once

#include "Reply.h"
#include "Request.h"
#include "Router.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Server {

class AccountStore;
class MatchService;
class PartyService;
class SessionRegistry;

class ChatService {
  public:
    // The longest line, in characters.
    static constexpr std::size_t kMaxLine = 200;

    ChatService(AccountStore& accounts, SessionRegistry& sessions, PartyService& parties,
                MatchService& matches);
    void Install(Router& router);

    Reply Global(const Request& request, const Caller& caller);
    Reply Party(const Request& request, const Caller& caller);
    Reply Game(const Request& request, const Caller& caller);

  private:
    // Checks the line and pushes it on the channel's type to every listener but the sender.
    Reply Say(const Request& request, std::uint32_t sender, const std::string& type,
              const std::vector<std::uint32_t>& listeners);

    AccountStore& accounts;
    SessionRegistry& sessions;
    PartyService& parties;
    MatchService& matches;
};

}  // namespace Server
