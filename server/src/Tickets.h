// Tickets: the entry fee of a match. A ticket refills every 30 minutes up to 5, counted from
// lastTicket; taking one from a full stock starts the clock. Members (plusExpiry in the future)
// play without tickets.
#pragma once

#include "AccountStore.h"

#include <cstdint>

namespace Server {

class Tickets {
  public:
    static constexpr std::int64_t kMax = 5;
    static constexpr std::int64_t kRefillMillis = 30 * 60'000;

    static bool Member(const Account& account, std::int64_t now) { return account.plusExpiry > now; }
    // Grants the tickets that are due (a member's stock is topped up at once); true when the
    // account changed.
    static bool Refill(Account& account, std::int64_t now);
    // Takes one ticket (nothing for members); false when there is none.
    static bool Take(Account& account, std::int64_t now);
    // Gives back a ticket that Take took.
    static void GiveBack(Account& account);
};

}  // namespace Server
