// ChatService: checks chat lines and delivers them on their channel.
#include "ChatService.h"

#include <algorithm>

#include "AccountStore.h"
#include "MatchService.h"
#include "PartyService.h"
#include "SessionRegistry.h"
#include "SocialText.h"

namespace Server {

// Routes three chat requests to handlers that differ only in how they pick the listeners and prove
// the sender belongs there. Each handler ends in Say, which checks the text, looks up the sender's
// name and pushes one frame to the others. The services are held by reference and must outlive
// this object.
ChatService::ChatService(AccountStore& accounts, SessionRegistry& sessions, PartyService& parties,
                         MatchService& matches)
    : accounts(accounts), sessions(sessions), parties(parties), matches(matches) {}

void ChatService::Install(Router& router) {
    using namespace std::placeholders;
    // The handlers dereference caller.userId without a test, so these routes depend on SignedIn
    // access.
    router.Add("chat/global", Access::SignedIn, std::bind(&ChatService::Global, this, _1, _2));
    router.Add("chat/party", Access::SignedIn, std::bind(&ChatService::Party, this, _1, _2));
    router.Add("chat/game", Access::SignedIn, std::bind(&ChatService::Game, this, _1, _2));
}

Reply ChatService::Say(const Request& request, std::uint32_t sender, const std::string& type,
                       const std::vector<std::uint32_t>& listeners) {
    const std::string message = request.String("message");
    switch (SocialText::Check(message, kMaxLine)) {
        case SocialText::Verdict::Ok:
            break;
        case SocialText::Verdict::Empty:
            return Reply::Error("chat/empty");
        case SocialText::Verdict::TooLong:
            return Reply::Error("chat/length");
        case SocialText::Verdict::Invalid:
            return Reply::Error("chat/invalid");
    }
    // The name comes from the account, not from the request, so a sender cannot choose it.
    const auto account = accounts.Find(sender);
    if (!account) return Reply::Error("account/invalid");
    Json line = {{"sender", sender}, {"name", account->handle}, {"message", message}};
    if (type == "chat/global") line["bot"] = false;
    // The frame is built once and the same text goes to each listener. The sender gets the
    // "chat/sent" reply instead, even when nobody else is listening.
    const std::string frame = PushFrame(type, line);
    for (const auto listener : listeners)
        if (listener != sender) sessions.SendToUser(listener, frame);
    return Reply::Ok("chat/sent");
}

Reply ChatService::Global(const Request& request, const Caller& caller) {
    return Say(request, *caller.userId, "chat/global", sessions.OnlineUsers());
}

Reply ChatService::Party(const Request& request, const Caller& caller) {
    const std::uint32_t me = *caller.userId;
    const std::int64_t party = request.Integer("party");
    // The request must name the caller's present party, so a line meant for a party just left is
    // refused and does not reach the new one.
    if (parties.PartyOf(me) != party) return Reply::Error("party/invalid");
    return Say(request, me, "chat/party", parties.Members(me));
}

Reply ChatService::Game(const Request& request, const Caller& caller) {
    const std::uint32_t me = *caller.userId;
    const std::int64_t game = request.Integer("game");
    const Match* match = matches.MatchOf(me);
    // The caller's own match is tried first; when its id differs from the requested one, the lobby
    // test below decides.
    if (match && match->Id() == game) return Say(request, me, "chat/game", match->People());
    // A custom game before its start is a lobby: its joined players talk there.
    const auto people = matches.People(game);
    if (std::find(people.begin(), people.end(), me) == people.end()) return Reply::Error("game/invalid");
    return Say(request, me, "chat/game", people);
}

}  // namespace Server
