// AccountRules: the checks, written out by hand so nothing depends on the locale.
#include "AccountRules.h"

#include "SocialText.h"

#include <algorithm>
#include <chrono>

namespace Server {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool DomainAcceptable(std::string_view domain) {
    // The test for empty comes first because front() and back() need at least one character.
    if (domain.empty() || domain.front() == '.' || domain.back() == '.' || domain.front() == '-')
        return false;
    // Asks for at least one dot and no empty label: "localhost" and "example..com" both fail.
    if (domain.find('.') == std::string_view::npos || domain.find("..") != std::string_view::npos)
        return false;
    return std::all_of(domain.begin(), domain.end(),
                       [](char c) { return IsLetter(c) || IsDigit(c) || c == '.' || c == '-'; });
}

// Expects digits only, which DateOfBirth has checked before it calls this. "1990" builds up as 1,
// 19, 199, 1990; with four digits at most the int cannot overflow.
int Number(std::string_view digits) {
    int value = 0;
    for (const char c : digits) value = value * 10 + (c - '0');
    return value;
}

}  // namespace

std::string AccountRules::Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return std::string(text);
}

std::optional<std::string> AccountRules::Handle(std::string_view text) {
    std::string handle = Trim(text);
    // The length is measured after trimming, so " ab " counts as 2 and is refused.
    if (handle.size() < kMinHandle || handle.size() > kMaxHandle) return std::nullopt;
    const bool allowed = std::all_of(handle.begin(), handle.end(), [](char c) {
        return IsLetter(c) || IsDigit(c) || c == '_' || c == '.';
    });
    if (!allowed) return std::nullopt;
    return handle;
}

bool AccountRules::LooksLikeEmail(std::string_view email) {
    if (email.size() > 254) return false;
    const auto at = email.find('@');
    if (at == std::string_view::npos || email.find('@', at + 1) != std::string_view::npos) return false;
    const std::string_view local = email.substr(0, at);
    if (local.empty() || local.size() > 64) return false;
    const bool localAcceptable = std::all_of(local.begin(), local.end(), [](char c) {
        // Through the cast, bytes of 0x80 and above count as large values rather than negative
        // ones, so UTF-8 letters pass while control characters and the space do not.
        return static_cast<unsigned char>(c) > ' ' && c != 0x7f && c != '"' && c != '(' && c != ')' &&
               c != ',' && c != ':' && c != ';' && c != '<' && c != '>' && c != '[' && c != '\\' && c != ']';
    });
    return localAcceptable && DomainAcceptable(email.substr(at + 1));
}

bool AccountRules::PasswordAcceptable(std::string_view password) {
    return password.size() >= kMinPassword && password.size() <= kMaxPassword;
}

std::optional<std::string> AccountRules::Name(std::string_view text) {
    std::string name = Trim(text);
    if (SocialText::Check(name, kMaxName) != SocialText::Verdict::Ok) return std::nullopt;
    return name;
}

bool AccountRules::DateOfBirth(std::string_view text, std::int64_t nowMillis) {
    // yyyy-MM-dd HH:mm:ss
    static constexpr std::string_view kPattern = "dddd-dd-dd dd:dd:dd";
    // Equal length makes every index and substr below valid.
    if (text.size() != kPattern.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A 'd' in the pattern stands for any digit; every other character must match exactly.
        if (kPattern[i] == 'd' ? !IsDigit(text[i]) : text[i] != kPattern[i]) return false;
    }
    const std::chrono::year_month_day date{
        std::chrono::year(Number(text.substr(0, 4))),
        std::chrono::month(static_cast<unsigned>(Number(text.substr(5, 2)))),
        std::chrono::day(static_cast<unsigned>(Number(text.substr(8, 2))))};
    // The parts may form an impossible date until ok() is asked: 1990-02-30 is refused here.
    // Hours, minutes and seconds are checked for their upper bounds only, as two digits cannot be
    // negative.
    if (!date.ok() || date.year() < std::chrono::year(1900) || Number(text.substr(11, 2)) >= 24 ||
        Number(text.substr(14, 2)) >= 60 || Number(text.substr(17, 2)) >= 60)
        return false;
    // Nobody is born after today (the whole day counts, whatever the player's time zone).
    const auto today = std::chrono::floor<std::chrono::days>(
        std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(nowMillis)));
    // The day after the current UTC day still passes, because it may already have begun where the
    // player lives. With now on 10 May UTC, 11 May is accepted and 12 May is not.
    return std::chrono::sys_days(date) <= today + std::chrono::days(1);
}

}  // namespace Server
