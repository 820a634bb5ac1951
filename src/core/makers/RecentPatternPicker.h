#pragma once

#include "MakerTests.h"
#include "model/Result.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan::makers {

// The picker of five-digit 大小, 奇偶 or 边中 patterns for a kill box of the five-star maker.
// PickerKind is the kind's name: "大小", "奇偶" or "边中".
std::optional<PatternKind> PickerKindOf(std::string_view pickerKind);
// "选择大小" …
std::string PickerCaption(PatternKind kind);
// The 32 five-character patterns of the kind, first class first.
std::vector<std::string> PickerPatterns(PatternKind kind);

// The patterns whose text occurs in the text (the target box when the picker opens).
std::vector<std::string> PatternsOccurringIn(PatternKind kind, std::string_view text);

inline constexpr std::string_view kMessagePickerNotNumber = "请输入一个有效的期数。";
inline constexpr std::string_view kMessagePickerNotPositive = "期数必须大于0。";
// The "近期：" box: the whole-number part of a number above 0, or the message to show.
Result<int> PickerPeriodCount(std::string_view text);

// "GO": the patterns of the list that occur among the patterns of the draws (newest first, whole
// draw numbers). A period without a numeric result ("——") is passed over, as "提取" passes it.
Result<std::vector<std::string>> MarkRecentPatterns(PatternKind kind, const std::vector<std::string>& drawNumbers);

// "确定(&D)": the ticked patterns joined by blanks, or nothing (the box keeps its text) when none
// is ticked.
std::optional<std::string> ConfirmPatterns(const std::vector<std::string>& ticked);

} // namespace qinglan::makers
