// ReportService: "report/submit" — a player reports another player with a reason (its position in
// the client's list) and details; reports are kept in the database for the operators.
#pragma once

#include "Reply.h"
#include "Request.h"
#include "Router.h"

#include <cstddef>
#include <cstdint>

namespace Server {

class AccountStore;
class Database;

class ReportService {
  public:
    static constexpr std::int64_t kReasons = 32;  // reasons 0 to 31
    static constexpr std::size_t kMaxDetails = 1000;

    ReportService(Database& db, AccountStore& accounts);
    void Install(Router& router);

    Reply Submit(const Request& request, const Caller& caller);

  private:
    Database& db;
    AccountStore& accounts;
};

}  // namespace Server
