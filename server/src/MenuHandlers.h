// MenuHandlers: the main menu's requests — "account/ticketCheck", "leaderboard/load",
// "category/featured" and the daily question ("question/daily", its answer and its skip). The
// daily question and the featured category change at midnight UTC.
#pragma once

#include "Reply.h"
#include "Request.h"
#include "Router.h"

#include <cstdint>

namespace Server {

class AccountStore;
class Database;
class QuestionBank;

class MenuHandlers {
  public:
    static constexpr std::int64_t kDayMillis = 24 * 3600'000;
    static constexpr std::int64_t kDailyRightGems = 25;
    static constexpr std::int64_t kDailyWrongGems = 5;
    static constexpr int kLeaderboardSize = 50;

    MenuHandlers(Database& db, AccountStore& accounts, const QuestionBank& bank);
    void Install(Router& router);

    Reply TicketCheck(const Request& request, const Caller& caller);
    Reply Leaderboard(const Request& request, const Caller& caller);
    Reply Featured(const Request& request, const Caller& caller);
    Reply Daily(const Request& request, const Caller& caller);
    Reply DailyAnswer(const Request& request, const Caller& caller);
    Reply DailySkip(const Request& request, const Caller& caller);

  private:
    // Today's question id (0 without a bank) for the day number of now.
    std::int64_t DailyQuestion(std::int64_t day) const;
    bool Answered(std::uint32_t userId, std::int64_t day);
    // Records today's answer; false when the player had answered already.
    bool Record(std::uint32_t userId, std::int64_t day, bool correct);

    Database& db;
    AccountStore& accounts;
    const QuestionBank& bank;
};

}  // namespace Server
