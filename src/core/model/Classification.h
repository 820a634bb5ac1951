#pragma once

#include "Result.h"

#include <string>
#include <string_view>

namespace qinglan {

// Classification of a run of digits. Procedures taking "any text" count a character that is no
// digit as 0; lengths are counted in characters.

int DigitSum(std::string_view text);  // 和值
int DigitSpan(std::string_view text); // 跨度: largest digit minus smallest, 0 below two characters

std::string Mod3Pattern(std::string_view text);       // each digit's remainder by 3: "12012"
std::string BigSmallPattern(std::string_view text);   // 大 for a digit >= 5, else 小
std::string EdgeMiddlePattern(std::string_view text); // 边 for a character of "01789", else 中
// 偶 or 奇 per digit; fails on a character that is no digit.
Result<std::string> OddEvenPattern(std::string_view text);

// Shapes of a group of digits, padded to a fixed width; the empty text for the wrong length.
std::string GroupShape2(std::string_view text); // "对子" for two equal characters, else empty
std::string GroupShape3(std::string_view text); // "豹子", "组三", "组六"
std::string GroupShape4(std::string_view text); // "组24", "组12", "组 6", "组 4"; four of a kind: empty
std::string GroupShape5(std::string_view text); // "组120", "组 60", "组 30", "组 20", "组 10", "组  5"

// The distinct sums (differences) of all pairs of digits, ascending, joined by ",".
// Fail with fewer than two characters or a character that is no digit.
Result<std::string> PairSums(std::string_view digits);
Result<std::string> PairDifferences(std::string_view digits);

} // namespace qinglan
