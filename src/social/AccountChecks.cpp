// AccountChecks: the form rules and refusal texts of the account screens.
#include "social/AccountChecks.h"

#include "locale/Localization.h"
#include "net/DataReader.h"
#include "platform/core/Log.h"
#include "util/QVUtil.h"

#include <date/date.h>
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <string_view>

namespace AccountChecks {
namespace {

// Judges what a player types into the login, handle and registration forms, turns server refusal
// codes into label texts, and reads the signed-in account out of a reply. The form checks return
// an empty text when the form may be sent, and CheckRegistration also builds the request's data.
// They rest on the small helpers at the top, which trim, count and parse plain text. Nothing here
// keeps state between calls, so no order of calls is needed.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The result is a view into the caller's text, not a copy, so that text must outlive it. White
// space alone gives an empty view.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Counts UTF-8 code points by skipping continuation bytes, whose top two bits are 10. "Zoë" is the
// 4 bytes 5A 6F C3 AB; AB & C0 is 80, so it counts as 3.
std::size_t Characters(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::optional<int> WholeNumber(std::string_view text) {
    text = Trim(text);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops quietly at the first character that is no digit, so the end has to be
    // compared too: " 12 " gives 12, while "12a", "+5", an empty field and a number too big for
    // int give nothing.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool LooksLikeEmail(std::string_view email) {
    email = Trim(email);
    const auto at = email.find('@');
    // The second search starts after the first '@', so "a@b@c" fails, as do "@b" and "a@". White
    // space still present after Trim is inside the address and fails too.
    return email.size() <= maxEmail && at != std::string_view::npos && at > 0 && at + 1 < email.size() &&
           email.find('@', at + 1) == std::string_view::npos &&
           std::none_of(email.begin(), email.end(), IsSpace);
}

}  // namespace

std::string CheckHandle(const std::string& handle) {
    // The bad-word check comes first, so a handle that breaks both rules gets the bad-word text.
    if (Quarvel::QVUtil::HasBadWords(handle))
        return Quarvel::Language::Localization::Instance().GetText("createHandleProfanity");
    const std::string_view trimmed = Trim(handle);
    // all_of is true for an empty handle; the minimum length below is what refuses it.
    const bool allowed = std::all_of(trimmed.begin(), trimmed.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '.';
    });
    if (!allowed || trimmed.size() < minHandle || trimmed.size() > maxHandle) return handleRule;
    return {};
}

std::string CreateErrorText(const std::string& code) {
    if (code == "handle/invalid") return handleRule;
    if (code == "handle/taken") return handleTaken;
    return code;
}

std::string CheckLogin(const std::string& email, const std::string& password) {
    if (!LooksLikeEmail(email)) return emailInvalid;
    if (password.empty()) return passwordMissing;
    return {};
}

RegistrationCheck CheckRegistration(const Registration& form, int currentYear) {
    if (form.password != form.passwordAgain) return {passwordsDiffer, {}};

    const auto year = WholeNumber(form.year);
    const auto month = WholeNumber(form.month);
    const auto day = WholeNumber(form.day);
    if (year && (*year < earliestYear || *year > currentYear)) return {birthDateInvalid, {}};
    // Refuses a negative month before the cast to unsigned below could turn it into a huge number;
    // the next line does the same for the day.
    if (month && (*month < 1 || *month > 12)) return {birthDateInvalid, {}};
    if (day && (*day < 1 || *day > 31)) return {birthDateInvalid, {}};
    // A field that is no number, or a day its month does not have (31 April, 29 February of 2001).
    if (!year || !month || !day) return {birthDateInvalid, {}};
    const date::year_month_day born{date::year(*year), date::month(static_cast<unsigned>(*month)),
                                    date::day(static_cast<unsigned>(*day))};
    if (!born.ok()) return {birthDateInvalid, {}};

    const std::string_view firstName = Trim(form.firstName);
    const std::string_view lastName = Trim(form.lastName);
    if (firstName.empty() || lastName.empty()) return {namesMissing, {}};
    if (Characters(firstName) > maxName || Characters(lastName) > maxName) return {nameTooLong, {}};
    if (!LooksLikeEmail(form.email)) return {emailInvalid, {}};
    if (form.password.size() < minPassword || form.password.size() > maxPassword) return {passwordRule, {}};

    // The empty message marks success. The date is padded with zeros: year 1990, month 3, day 7
    // becomes "1990-03-07 00:00:00".
    return {{},
            {{"firstName", form.firstName},
             {"lastName", form.lastName},
             {"email", form.email},
             {"password", form.password},
             {"dob", fmt::format("{:04}-{:02}-{:02} 00:00:00", *year, *month, *day)}}};
}

std::string RegisterErrorText(const std::string& code) {
    if (code == "email/exists") return emailExists;
    if (code == "email/invalid") return emailInvalid;
    if (code == "error/registered") return alreadyRegistered;
    if (code == "dob/invalid") return birthDateInvalid;
    if (code == "password/invalid") return passwordRule;
    if (code == "name/invalid") return namesMissing;
    return unknownError + code;
}

std::optional<OnlineAccount> AccountFromReply(const Quarvel::API::APIResponse& reply) {
    using Quarvel::API::DataReader;
    if (!reply.hasData) {
        Platform::Log::Error("There was no data!");
        return std::nullopt;
    }
    const auto& data = DataReader::Data(reply);
    OnlineAccount account;
    const auto name = DataReader::String(data, "name");
    const auto token = DataReader::String(data, "token");
    const auto userId = DataReader::UInt32(data, "userId");
    // The tests for a missing value come before the dereferences. The log names just the first
    // value that fails, in the order name, token, userId.
    if (!name || !token || token->empty() || !userId || *userId == 0) {
        Platform::Log::Error("An account reply without a usable {}; nothing stored",
                             !name                        ? "name"
                             : (!token || token->empty()) ? "token"
                                                          : "userId");
        return std::nullopt;
    }
    account.name = *name;
    account.token = *token;
    account.userId = *userId;
    return account;
}

}  // namespace AccountChecks
