// MenuHandlers: tickets due, the leaderboard, the featured category and the daily question.
#include "MenuHandlers.h"

#include "AccountStore.h"
#include "Database.h"
#include "QuestionBank.h"
#include "Tickets.h"
#include "UtcTime.h"

#include "platform/core/Time.h"

namespace Server {
namespace {

std::int64_t Now() {
    return Platform::Time::Instance().UnixMillis();
}

// Counts whole days since the Unix epoch. The featured category, the daily question and the
// daily_answers rows all use this number, so they turn over at the same moment.
std::int64_t Today() {
    return Now() / MenuHandlers::kDayMillis;
}

// The end is exclusive: it is the first instant of the following day, so day 0 ends at 1 *
// kDayMillis.
std::string EndOfDay(std::int64_t day) {
    return UtcTime::Format((day + 1) * MenuHandlers::kDayMillis);
}

}  // namespace

MenuHandlers::MenuHandlers(Database& db, AccountStore& accounts, const QuestionBank& bank)
    : db(db), accounts(accounts), bank(bank) {}

// Each binding keeps a bare this pointer, so this object must outlive the router's use of the
// routes. Handlers that read the caller dereference caller.userId unchecked and rely on
// Access::SignedIn for it.
void MenuHandlers::Install(Router& router) {
    using namespace std::placeholders;
    router.Add("account/ticketCheck", Access::SignedIn, std::bind(&MenuHandlers::TicketCheck, this, _1, _2));
    router.Add("leaderboard/load", Access::SignedIn, std::bind(&MenuHandlers::Leaderboard, this, _1, _2));
    router.Add("category/featured", Access::SignedIn, std::bind(&MenuHandlers::Featured, this, _1, _2));
    router.Add("question/daily", Access::SignedIn, std::bind(&MenuHandlers::Daily, this, _1, _2));
    router.Add("question/daily/answer", Access::SignedIn,
               std::bind(&MenuHandlers::DailyAnswer, this, _1, _2));
    router.Add("question/daily/skip", Access::SignedIn, std::bind(&MenuHandlers::DailySkip, this, _1, _2));
}

Reply MenuHandlers::TicketCheck(const Request&, const Caller& caller) {
    auto account = accounts.Find(*caller.userId);
    if (!account) return Reply::Error("account/invalid");
    // Refill works on the local account, which the reply then reads, so the client sees the
    // refilled count; the store is written only when Refill returns true.
    if (Tickets::Refill(*account, Now()))
        accounts.SetTickets(account->id, account->tickets, account->lastTicket);
    return Reply::Ok("account/tickets",
                     {{"tickets", account->tickets}, {"lastTicket", UtcTime::Format(account->lastTicket)}});
}

Reply MenuHandlers::Leaderboard(const Request&, const Caller&) {
    Json results = Json::array();
    for (const auto& line : accounts.Leaderboard(kLeaderboardSize))
        results.push_back({{"id", line.id}, {"handle", line.handle}, {"score", line.score}});
    return Reply::Ok("leaderboard/loaded", {{"results", std::move(results)}});
}

Reply MenuHandlers::Featured(const Request&, const Caller&) {
    const auto& categories = bank.Categories();
    // Without categories the reply carries no data, and the modulo below never divides by zero.
    if (categories.empty()) return Reply::Ok("category/featured");
    const std::int64_t day = Today();
    const auto& featured = categories[static_cast<std::size_t>(day) % categories.size()];
    return Reply::Ok("category/featured", {{"category", featured.id}, {"expiration", EndOfDay(day)}});
}

// Computed from the day and the bank alone, so the answer and skip handlers can work out the same
// id again without storing it. 0 means there is no question.
std::int64_t MenuHandlers::DailyQuestion(std::int64_t day) const {
    if (bank.Empty()) return 0;
    // Walk the categories day by day, and through each category's questions over the weeks.
    const auto& categories = bank.Categories();
    // The same pick as in Featured, so the daily question comes from the day's featured category.
    const auto& category = categories[static_cast<std::size_t>(day) % categories.size()];
    // Full rounds through the categories: with 5 of them, days 12 and 17 both pick index 2, on
    // turns 2 and 3.
    const auto turn = static_cast<std::size_t>(day) / categories.size();
    // 7919 is prime, so the steps reach every question before repeating unless the count is a
    // multiple of it. With 10 questions, turn 2 gives 15838 % 10 = 8 and turn 3 gives index 7.
    return category.questions.empty() ? 0 : category.questions[(turn * 7919) % category.questions.size()];
}

// True after a skip too, since DailySkip records a row like an answer does.
bool MenuHandlers::Answered(std::uint32_t userId, std::int64_t day) {
    Statement& statement =
        db.Query("SELECT 1 FROM daily_answers WHERE account_id = ?1 AND day = ?2", userId, day);
    const bool answered = statement.Step();
    statement.Reset();
    return answered;
}

// An ignored duplicate changes no row, so false means that the player's day is already used up.
bool MenuHandlers::Record(std::uint32_t userId, std::int64_t day, bool correct) {
    db.Run("INSERT OR IGNORE INTO daily_answers (account_id, day, correct) VALUES (?1, ?2, ?3)", userId, day,
           correct ? 1 : 0);
    return db.Changes() > 0;
}

Reply MenuHandlers::Daily(const Request&, const Caller& caller) {
    const std::int64_t day = Today();
    const std::int64_t question = DailyQuestion(day);
    if (question == 0) return Reply::Ok("question/daily");
    Json data = {
        {"id", question}, {"expiration", EndOfDay(day)}, {"answered", Answered(*caller.userId, day)}};
    bank.AddContent(data, question);
    return Reply::Ok("question/daily", std::move(data));
}

Reply MenuHandlers::DailyAnswer(const Request& request, const Caller& caller) {
    const std::int64_t questionId = request.Integer("question");
    const std::int64_t answer = request.Integer("answer");
    const std::int64_t day = Today();
    // The check for 0 matters on days without a question, when an id of 0 would match
    // DailyQuestion's result.
    if (questionId != DailyQuestion(day) || questionId == 0) return Reply::Error("daily/invalid");
    const BankQuestion* question = bank.Question(questionId);
    // Checked before Record, so an unusable choice does not cost the player the day's attempt.
    if (!question->HasAnswer(answer)) return Reply::Error("answer/invalid");
    const bool correct = answer == question->CorrectAnswer();
    // Recording comes before the credit: a repeated request stops here and earns no second reward.
    if (!Record(*caller.userId, day, correct)) return Reply::Error("daily/answered");
    const std::int64_t gems = correct ? kDailyRightGems : kDailyWrongGems;
    accounts.Credit(*caller.userId, Balances{.gems = gems});
    return Reply::Ok("question/daily/answered", {{"correct", correct}, {"gems", gems}});
}

Reply MenuHandlers::DailySkip(const Request& request, const Caller& caller) {
    const std::int64_t questionId = request.Integer("question");
    const std::int64_t day = Today();
    if (questionId != DailyQuestion(day) || questionId == 0) return Reply::Error("daily/invalid");
    // Stored as not correct, like a wrong answer but without gems; a later answer for the same day
    // is refused.
    if (!Record(*caller.userId, day, false)) return Reply::Error("daily/answered");
    return Reply::Ok("question/daily/skipped");
}

}  // namespace Server
