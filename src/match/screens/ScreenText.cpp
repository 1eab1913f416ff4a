// ScreenText: number texts of the match screens.
#include "match/screens/ScreenText.h"

namespace ScreenText {

std::string WholeNumber(std::int64_t value) {
    // The magnitude as unsigned, so the lowest int64 has one too.
    const bool negative = value < 0;
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3 + 1);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return negative ? "-" + grouped : grouped;
}

std::string SignedNumber(std::int64_t value) {
    return value >= 0 ? "+" + WholeNumber(value) : WholeNumber(value);
}

}  // namespace ScreenText
