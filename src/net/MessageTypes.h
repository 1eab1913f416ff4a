// MessageTypes: every message type, reply type and error code the game server and the client exchange,
// so no screen spells a path by hand.
#pragma once

namespace Quarvel::API {

// Envelope "type" of requests and pushes. A type that is both (such as "game/answer") appears once.
namespace Messages {
// Holds the strings that go over the wire, grouped by where they stand in a frame. APIMessage
// writes its endpoint as the envelope's "type"; on the way back APIResponse::Parse fills either
// `type` or `error`, never both, so a reply is compared with the type constants or with the error
// codes depending on isError. The constants are plain character pointers: compare them with a
// std::string, since == between two pointers compares addresses, not text.
inline constexpr const char* AccountAuth = "account/auth";
inline constexpr const char* AccountCreate = "account/create";
inline constexpr const char* AccountLoad = "account/load";
inline constexpr const char* AccountLogin = "account/login";
inline constexpr const char* AccountLogout = "account/logout";
inline constexpr const char* AccountRegister = "account/register";
// The capital C is part of the wire string, and string comparison is case-sensitive.
inline constexpr const char* AccountTicketCheck = "account/ticketCheck";
inline constexpr const char* AdRewarded = "ad/rewarded";
inline constexpr const char* CategoryFeatured = "category/featured";
inline constexpr const char* ChatGame = "chat/game";
inline constexpr const char* ChatGlobal = "chat/global";
inline constexpr const char* ChatParty = "chat/party";
inline constexpr const char* CodeRedeem = "code/redeem";
inline constexpr const char* FriendAccept = "friend/accept";
inline constexpr const char* FriendAddHandle = "friend/add/handle";
inline constexpr const char* FriendAddId = "friend/add/id";
inline constexpr const char* FriendList = "friend/list";
inline constexpr const char* FriendRemove = "friend/remove";
inline constexpr const char* FriendUpdate = "friend/update";
// Compare whole strings: a test for a leading "game/ad" would take "game/ad/finished" as well.
inline constexpr const char* GameAd = "game/ad";
inline constexpr const char* GameAdFinished = "game/ad/finished";
inline constexpr const char* GameAnswer = "game/answer";
inline constexpr const char* GameCategories = "game/categories";
inline constexpr const char* GameCreate = "game/create";
inline constexpr const char* GameFinished = "game/finished";
inline constexpr const char* GameInvite = "game/invite";
inline constexpr const char* GameJoin = "game/join";
// "game/kick" and "game/kicked" are separate types, as are "game/start" and "game/started" below;
// a mix-up still compiles.
inline constexpr const char* GameKick = "game/kick";
inline constexpr const char* GameKicked = "game/kicked";
inline constexpr const char* GameLeave = "game/leave";
// Same string as Replies::GameLeft, so the type alone does not tell a push from a reply. The
// response's id does: it is -1 for a push.
inline constexpr const char* GameLeft = "game/left";
inline constexpr const char* GameLoad = "game/load";
inline constexpr const char* GamePregame = "game/pregame";
inline constexpr const char* GameQuestion = "game/question";
// Same string as Replies::GameReady; a change to one has to be made to the other.
inline constexpr const char* GameReady = "game/ready";
inline constexpr const char* GameRevive = "game/revive";
inline constexpr const char* GameSkip = "game/skip";
inline constexpr const char* GameStart = "game/start";
inline constexpr const char* GameStarted = "game/started";
inline constexpr const char* GameUpdate = "game/update";
inline constexpr const char* GameVictory = "game/victory";
inline constexpr const char* LeaderboardLoad = "leaderboard/load";
inline constexpr const char* LifelineSurvey = "lifeline/survey";
inline constexpr const char* LifelineUse = "lifeline/use";
inline constexpr const char* MatchmakingCount = "matchmaking/count";
inline constexpr const char* MatchmakingLeave = "matchmaking/leave";
inline constexpr const char* MatchmakingQueue = "matchmaking/queue";
inline constexpr const char* PartyAnswer = "party/answer";
inline constexpr const char* PartyCreate = "party/create";
inline constexpr const char* PartyInvite = "party/invite";
inline constexpr const char* PartyJoin = "party/join";
inline constexpr const char* PartyKick = "party/kick";
inline constexpr const char* PartyLeave = "party/leave";
inline constexpr const char* PartyLoad = "party/load";
inline constexpr const char* PartyReject = "party/reject";
inline constexpr const char* PartyUpdate = "party/update";
inline constexpr const char* PurchaseBuy = "purchase/buy";
// Also the beginning of the two types that follow, so it needs an exact comparison too.
inline constexpr const char* QuestionDaily = "question/daily";
inline constexpr const char* QuestionDailyAnswer = "question/daily/answer";
inline constexpr const char* QuestionDailySkip = "question/daily/skip";
inline constexpr const char* ReportSubmit = "report/submit";
inline constexpr const char* ServerMessage = "server/message";
}  // namespace Messages

// Envelope "type" of successful replies that differ from the request's own type.
namespace Replies {
inline constexpr const char* AccountAuthorized = "account/authorized";
// A right answer comes as a type but a wrong one as the error code Errors::AnswerIncorrect, which
// sets isError and leaves `type` empty.
inline constexpr const char* AnswerCorrect = "answer/correct";
inline constexpr const char* FriendAccepted = "friend/accepted";
inline constexpr const char* FriendAdded = "friend/added";
inline constexpr const char* FriendRemoved = "friend/removed";
inline constexpr const char* GameInviteSent = "game/invite/sent";
inline constexpr const char* GameJoined = "game/joined";
inline constexpr const char* GameLeft = "game/left";
inline constexpr const char* GameReady = "game/ready";
// Stands among the reply types, not the errors: it arrives in `type` with isError false, so a test
// of isError alone does not catch it.
inline constexpr const char* LifelineInsufficient = "lifeline/insufficient";
inline constexpr const char* LifelineUsed = "lifeline/used";
inline constexpr const char* MatchmakingLeft = "matchmaking/left";
inline constexpr const char* MatchmakingQueued = "matchmaking/queued";
inline constexpr const char* PartyInviteSent = "party/invite/sent";
inline constexpr const char* PartyJoined = "party/joined";
inline constexpr const char* PartyLeft = "party/left";
inline constexpr const char* PartyLoaded = "party/loaded";
inline constexpr const char* PartyRejected = "party/rejected";
}  // namespace Replies

// Envelope "error" codes the client tells apart.
namespace Errors {
// Parse copies a string "error" unchanged into the `error` field, so these are compared in full.
inline constexpr const char* AccountActive = "account/active";
inline constexpr const char* AccountBanned = "account/banned";
inline constexpr const char* AccountInvalid = "account/invalid";
inline constexpr const char* AnswerIncorrect = "answer/incorrect";
inline constexpr const char* CodeExpired = "code/expired";
inline constexpr const char* CodeInvalid = "code/invalid";
inline constexpr const char* CodeRedemptions = "code/redemptions";
inline constexpr const char* CodeUsed = "code/used";
inline constexpr const char* EmailExists = "email/exists";
inline constexpr const char* EmailInvalid = "email/invalid";
inline constexpr const char* ErrorFoes = "error/foes";
inline constexpr const char* ErrorIngame = "error/ingame";
inline constexpr const char* ErrorRegistered = "error/registered";
inline constexpr const char* FailureUnknown = "failure/unknown";
inline constexpr const char* GameInvalid = "game/invalid";
inline constexpr const char* GamePlayersInsufficient = "game/players/insufficient";
// The words stand the other way round than in "purchase/insufficient" below.
inline constexpr const char* InsufficientTickets = "insufficient/tickets";
inline constexpr const char* PurchaseInsufficient = "purchase/insufficient";
inline constexpr const char* UserInvalid = "user/invalid";
inline constexpr const char* UserUnknown = "user/unknown";
}  // namespace Errors

// The bare text frames of the heartbeat and the server's farewell.
namespace Frames {
// Goes out through APIMessage::Send(frame), as a bare frame has no envelope or id. The replay
// answers it with Pong.
inline constexpr const char* Ping = "ping";
// The replay makes its own pongs, so recorded ones are left out when a recording is read.
inline constexpr const char* Pong = "pong";
// Not JSON: APIResponse::Parse would log it as such and return an empty response, so it has to be
// recognised before parsing.
inline constexpr const char* Bye = "bye";
}  // namespace Frames

}  // namespace Quarvel::API
