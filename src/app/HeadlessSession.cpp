/*
 * Runs the sign-in sequence over the server link with the log as its only output. Start installs
 * the hooks and then connects; Authorize reports its verdict to the link through OnAuthorized, and
 * a positive result leads to the profile request. The account comes from the player database and
 * is only read here.
 */
#include "app/HeadlessSession.h"

#include "net/API.h"
#include "net/APIMessage.h"
#include "net/MessageTypes.h"
#include "persist/Player.h"
#include "platform/core/Log.h"

using Platform::Log;
using Quarvel::API::API;
using Quarvel::API::APIMessage;
using Quarvel::API::APIResponse;
namespace Messages = Quarvel::API::Messages;

void HeadlessSession::Start() {
    auto& api = API::Instance();
    api.RegisterHandler(std::string(Messages::ServerMessage), [](const APIResponse& push) {
        auto message = push.data.find("message");
        Log::Info("Server Message: {}", message != push.data.end() ? message->second : "");
    });
    // The hooks keep a plain `this`, so the session must live as long as the link may call them.
    api.SetAuthorize([this] { Authorize(); });
    api.SetAuthResult([this](bool authorized) { OnAuthorizationResult(authorized); });
    api.SetOnConnected([](bool connected) { Log::Info("Connected: {}", connected ? "True" : "False"); });
    Log::Info("Connecting to Game Server...");
    api.Connect(serverUri, false);
}

void HeadlessSession::Authorize() {
    const auto& account = Player::Instance().database.online;
    if (!account.loggedIn()) {
        // With no stored account nothing is sent, but the link still gets its verdict.
        API::Instance().OnAuthorized(false);
        return;
    }
    Log::Info("Checking Authorization - Logged in: True");
    APIMessage(std::string(Messages::AccountAuth), {{"userId", account.userId}, {"token", account.token}})
        .Send([](const APIResponse& reply) {
            // Both conditions count: a reply without an error but of another type is a refusal.
            API::Instance().OnAuthorized(!reply.isError && reply.type == "account/authorized");
        });
}

void HeadlessSession::OnAuthorizationResult(bool authorized) {
    if (!authorized) {
        Log::Info("No signed-in account on this device");
        return;
    }
    const auto userId = Player::Instance().database.online.userId;
    Log::Info("Loading profile!");
    APIMessage(std::string(Messages::AccountLoad), {{"accountId", userId}}).Send([](const APIResponse& reply) {
        if (reply.isError) {
            Log::Error("Failed to load the profile: {}", reply.error);
            return;
        }
        auto name = reply.data.find("name");
        Log::Info("Signed in as {}", name != reply.data.end() ? name->second : "");
    });
}
