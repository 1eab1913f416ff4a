// Matchmaking: the request that puts the player into the server's matchmaking queue, shared by the mode
// windows and category games, and the ticket bookkeeping of the queue's confirmations. Tickets are the
// server's: the client only copies what its confirmations say into the local profile.
#pragma once

#include "match/GameMember.h"
#include "net/APIResponse.h"
#include "platform/ui/Label.h"

#include <cstdint>
#include <optional>
#include <string>

class Matchmaking {
  public:
    static constexpr float fadeTime = 0.5f;

    // Sends "matchmaking/queue" for the mode (with the category in category games). Once the server
    // confirms, the tickets go into the local profile and "Queue" opens over the other windows. A
    // refusal (no ticket left, already queued, in a match) is logged and changes nothing.
    static void Queue(GameMode mode, std::optional<std::int32_t> category = std::nullopt);

    // Copies "tickets" and "lastTicket" of a confirmation into the local profile; a member that is
    // missing or unreadable keeps what the profile held.
    static void CopyTickets(const Quarvel::API::APIResponse& reply);

    // What a game costs the signed-in player: "You have 3 tickets · one per game", or that members
    // play without tickets.
    static std::string TicketText();

    // Keeps a label on what a game costs, rewritten only when the count or the membership changed (the
    // queue's confirmations change the count while the window stays open).
    class TicketNote {
      public:
        void Refresh(Platform::Label* label);

      private:
        bool shown = false;
        std::int32_t tickets = 0;
        bool plus = false;
    };
};
