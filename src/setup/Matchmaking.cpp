// Matchmaking: queueing and the ticket copy.
#include "setup/Matchmaking.h"

#include "setup/UtcTime.h"

#include "net/APIMessage.h"
#include "net/DataReader.h"
#include "net/MessageTypes.h"
#include "platform/core/Log.h"
#include "shell/UIManager.h"
#include "social/ProfileManager.h"

#include <fmt/format.h>

using Quarvel::API::APIMessage;
using Quarvel::API::APIResponse;
using Quarvel::API::DataReader;

void Matchmaking::Queue(GameMode mode, std::optional<std::int32_t> category) {
    nlohmann::ordered_json data{{"mode", static_cast<std::int32_t>(mode)}};
    // Without a category the member is left out of the message altogether, not sent as null or 0.
    if (category) data["category"] = *category;
    APIMessage(Quarvel::API::Messages::MatchmakingQueue, std::move(data))
        .Send([mode](const APIResponse& reply) {
            // A reply that carries no error can still be something other than the confirmation, so
            // its type is checked too.
            if (reply.isError || reply.type != Quarvel::API::Replies::MatchmakingQueued) {
                Platform::Log::Info("Queue refused for {}: {}", GameModeName(mode),
                                    reply.isError ? reply.error : reply.type);
                return;
            }
            // The tickets are copied before "Queue" opens. DisableMode::None leaves the mode
            // window as it is, and its TicketNote finds the new count on a later UIUpdate.
            CopyTickets(reply);
            Quarvel::UI::UIManager::Instance().ToggleWindow("Queue", true, Quarvel::UI::DisableMode::None,
                                                            true, fadeTime);
        });
}

void Matchmaking::CopyTickets(const APIResponse& reply) {
    const auto profile = ProfileManager::Instance().LocalProfile();
    if (!profile) {
        Platform::Log::Warning("No local profile to take the tickets of {}", reply.type);
        return;
    }
    const auto& data = DataReader::Data(reply);
    // The two members are read independently: a reply with "tickets" but no "lastTicket" still
    // updates the count.
    if (const auto tickets = DataReader::Int32(data, "tickets")) profile->tickets = *tickets;
    if (const auto text = DataReader::String(data, "lastTicket")) {
        if (const auto lastTicket = UtcTime::Parse(*text)) {
            profile->lastTicket = *lastTicket;
        } else {
            Platform::Log::Warning("Member \"lastTicket\" is no date-time: \"{}\"; kept as it was", *text);
        }
    }
}

std::string Matchmaking::TicketText() {
    const auto profile = ProfileManager::Instance().LocalProfile();
    if (!profile) return "One ticket per game";
    if (profile->Plus()) return "Sparq+: you play without tickets";
    // Only a count of exactly 1 takes the singular: 1 gives "1 ticket", 0 gives "0 tickets".
    return fmt::format("You have {} {} \u2022 one per game", profile->tickets,
                       profile->tickets == 1 ? "ticket" : "tickets");
}

void Matchmaking::TicketNote::Refresh(Platform::Label* label) {
    // Returning before anything is recorded leaves the note unshown, so the first call that does
    // get a label writes the text.
    if (!label) return;
    const auto profile = ProfileManager::Instance().LocalProfile();
    const std::int32_t nowTickets = profile ? profile->tickets : 0;
    const bool nowPlus = profile && profile->Plus();
    // Without `shown`, a first call with 0 tickets and no membership would match the initial
    // fields and leave the label unwritten. Later, a drop from 3 to 2 tickets gets past this
    // check, while another frame at 2 does not.
    if (shown && nowTickets == tickets && nowPlus == plus) return;
    shown = true;
    tickets = nowTickets;
    plus = nowPlus;
    label->SetText(TicketText());
}
