#pragma once

#include "model/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace qinglan {

// The intersection window combines up to 15 base sets (大底) of two-, three- or four-digit bets.
inline constexpr int kIntersectionSets = 15;
inline constexpr int kLargestTolerance = 14;

inline constexpr std::string_view kTooFewSetsMessage = "交集与容错最少需要2个或以上的大底。";
inline constexpr std::string_view kIntersectionWidthMessage = "交集容错只针对2、3、4星。";

struct IntersectionSettings
{
    // The sets as typed, in set order; empty texts are allowed and skipped. At most 15 are read.
    std::vector<std::string> sets;
    // The chosen tolerance values (0-14): how many sets may lack a number that enters the result.
    std::vector<int> tolerances;
};

// A set's text as the intersection reads it: line feeds and carriage returns become blanks, runs
// of blanks become one blank, blanks at both ends go.
std::string CleanSetText(std::string_view text);

// The count labels of the window: "注数：" + items + " 注" for a set, "结果：" + items + " 注" for
// the result; items are the blank-separated parts of the cleaned text.
std::string SetCountLabel(std::string_view setText);
std::string ResultCountLabel(std::string_view resultText);

// The numbers that exactly t of the non-empty sets lack, for every chosen t, and that at least one
// set holds; ascending, with the width of the first set's first item, joined by single blanks.
// Fails with one of the two messages above when fewer than two sets hold text or the width is not
// 2, 3 or 4. No tolerance chosen gives the empty text.
Result<std::string> Intersect(const IntersectionSettings& settings);

} // namespace qinglan
