// Tickets: refill, take and give back.
#include "Tickets.h"

#include <algorithm>

namespace Server {

bool Tickets::Refill(Account& account, std::int64_t now) {
    if (Member(account, now)) {
        // Members play without tickets; their stock stays full so it is full when membership ends.
        if (account.tickets >= kMax) return false;
        account.tickets = kMax;
        account.lastTicket = now;
        return true;
    }
    if (account.tickets >= kMax || now <= account.lastTicket) return false;
    const std::int64_t due = (now - account.lastTicket) / kRefillMillis;
    if (due <= 0) return false;
    const std::int64_t granted = std::min(due, kMax - account.tickets);
    account.tickets += granted;
    account.lastTicket = account.tickets >= kMax ? now : account.lastTicket + granted * kRefillMillis;
    return true;
}

bool Tickets::Take(Account& account, std::int64_t now) {
    Refill(account, now);
    if (Member(account, now)) return true;
    if (account.tickets <= 0) return false;
    if (account.tickets >= kMax) account.lastTicket = now;
    --account.tickets;
    return true;
}

void Tickets::GiveBack(Account& account) {
    ++account.tickets;
}

}  // namespace Server
