// ScreenText: how the match screens write numbers: whole numbers with digit grouping ("12,500").
#pragma once

#include <cstdint>
#include <string>

namespace ScreenText {

std::string WholeNumber(std::int64_t value);
// "+25" for a gain (and for 0), "-250" for a loss.
std::string SignedNumber(std::int64_t value);

}  // namespace ScreenText
