// QVUtil: the framework's text, time and screen-position helpers.
#include "util/QVUtil.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>

namespace Quarvel {
namespace {

// UTF-8 to code points; a broken sequence becomes U+FFFD so a comparison never fails.
std::wstring Widen(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = lead < 0x80           ? 0
                    : (lead >> 5) == 0x6  ? 1
                    : (lead >> 4) == 0xE  ? 2
                    : (lead >> 3) == 0x1E ? 3
                                          : -1;
        if (extra < 0 || i + extra >= text.size()) {
            out.push_back(L'\uFFFD');
            ++i;
            continue;
        }
        char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {
            out.push_back(L'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(static_cast<wchar_t>(code));
        i += extra + 1;
    }
    return out;
}

const std::locale& CurrentCulture() {
    static const std::locale culture = [] {
        std::locale chosen = std::locale::classic();
        try {
            chosen = std::locale("");
        } catch (const std::exception&) {
            // The environment names a locale that is not installed: keep the classic one.
        }
        if (chosen.name() == "C" || chosen.name() == "POSIX") {
            // Same code-point order, but with Unicode case mapping for ignoreCase.
            try {
                chosen = std::locale("C.UTF-8");
            } catch (const std::exception&) {
                // Not installed either: plain ASCII case mapping it is.
            }
        }
        return chosen;
    }();
    return culture;
}

}  // namespace

std::string QVUtil::PrettyTime(double timeInSeconds, bool forceSeconds) {
    const auto totalMillis = static_cast<std::int64_t>(std::llround(timeInSeconds * 1000.0));
    const std::int64_t days = totalMillis / 86'400'000;
    const std::int64_t hours = totalMillis / 3'600'000 % 24;
    const std::int64_t minutes = totalMillis / 60'000 % 60;
    const std::int64_t seconds = totalMillis / 1000 % 60;
    const std::int64_t millis = totalMillis % 1000;

    std::string text;
    if (days != 0) text += fmt::format("{}d ", days);
    if (hours != 0) text += fmt::format("{}h ", hours);
    if (minutes != 0) text += fmt::format("{}m ", minutes);
    if (hours != 0 && !forceSeconds) return text;
    if (minutes != 0) return text + fmt::format("{}s", seconds);
    return text + fmt::format("{}.{}s", seconds, millis / 100);
}

double QVUtil::PrettyTimeChangesIn(double timeInSeconds, bool forceSeconds) {
    const auto totalMillis = static_cast<std::int64_t>(std::llround(timeInSeconds * 1000.0));
    // Under a tenth it reads "0.0s" down to zero and stays so.
    if (totalMillis < 100) return std::numeric_limits<double>::infinity();
    const std::int64_t hours = totalMillis / 3'600'000 % 24;
    const std::int64_t minutes = totalMillis / 60'000 % 60;
    // The last unit PrettyTime shows, as its rules above pick it.
    const std::int64_t unit = hours != 0 && !forceSeconds ? 60'000 : minutes != 0 ? 1000 : 100;
    // The text holds while the millisecond count stays above its last multiple of the unit.
    return static_cast<double>(totalMillis % unit + 1) / 1000.0;
}

bool QVUtil::HasBadWords(std::string_view inputWords) {
    // The pattern (fuck|shit|cunt|bitch|hoe|slut), searched case-sensitively anywhere in the text.
    constexpr std::string_view blocked[] = {"fuck", "shit", "cunt", "bitch", "hoe", "slut"};
    for (const auto word : blocked) {
        if (inputWords.find(word) != std::string_view::npos) return true;
    }
    return false;
}

int QVUtil::Compare(std::string_view strA, std::string_view strB, bool ignoreCase) {
    const std::locale& culture = CurrentCulture();
    std::wstring a = Widen(strA);
    std::wstring b = Widen(strB);
    if (ignoreCase) {
        for (auto& c : a) c = std::tolower(c, culture);
        for (auto& c : b) c = std::tolower(c, culture);
    }
    const auto& collate = std::use_facet<std::collate<wchar_t>>(culture);
    return collate.compare(a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
}

int QVUtil::DivRem(int a, int b, int& result) {
    result = a % b;
    return a / b;
}

long long QVUtil::DivRem(long long a, long long b, long long& result) {
    result = a % b;
    return a / b;
}

}  // namespace Quarvel
