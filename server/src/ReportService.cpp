// ReportService: checks a report and stores it.
#include "ReportService.h"

#include "AccountStore.h"
#include "Database.h"
#include "SocialText.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace Server {

// Turns a signed-in player's complaint about another account into a row of the reports table and
// answers with the new row's id. Router calls Submit through the handler bound in Install, so this
// object must outlive the router. The checks run before the insert and the first one that fails
// decides the error code.
ReportService::ReportService(Database& db, AccountStore& accounts) : db(db), accounts(accounts) {}

void ReportService::Install(Router& router) {
    using namespace std::placeholders;
    router.Add("report/submit", Access::SignedIn, std::bind(&ReportService::Submit, this, _1, _2));
}

// Dereferencing caller.userId relies on the SignedIn access given in Install, as Router refuses
// callers without one first. Repeated reports of the same player are stored as separate rows.
Reply ReportService::Submit(const Request& request, const Caller& caller) {
    const std::int64_t user = request.Integer("user");
    const std::int64_t reason = request.Integer("reason");
    const std::string details = request.String("details");
    if (user == *caller.userId || !accounts.Find(user)) return Reply::Error("user/unknown");
    if (reason < 0 || reason >= kReasons) return Reply::Error("report/reason");
    const auto verdict = SocialText::Check(details, kMaxDetails, true);
    // Other verdicts of the check do not stop a report.
    if (verdict == SocialText::Verdict::TooLong || verdict == SocialText::Verdict::Invalid)
        return Reply::Error("report/details");
    db.Run("INSERT INTO reports (reporter, reported, reason, details, created) VALUES (?1, ?2, ?3, ?4, ?5)",
           *caller.userId, user, reason, details, Platform::Time::Instance().UnixMillis());
    // Read straight after the insert, before another insert on this connection can change it.
    const std::int64_t id = db.LastInsertId();
    Platform::Log::Info("Player {} reported player {} for reason {} (report {})", *caller.userId, user,
                        reason, id);
    return Reply::Ok("report/submitted", {{"id", id}});
}

}  // namespace Server
