#pragma once

#include "FilterTable.h"
#include "MakerModel.h"
#include "MakerPipeline.h"
#include "TwoStarMaker.h"

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan::makers {

// The four-star maker's controls as generation reads them: numbers for 千, 百, 十 and 个.
struct FourStarSettings
{
    std::array<std::string, 4> rows{std::string(kAllDigits), std::string(kAllDigits),
                                    std::string(kAllDigits), std::string(kAllDigits)};
    std::optional<std::string> typed;
    BankerSettings banker;
    std::string combos; // 杀三码组合: entries abc separated by blanks
    std::set<int> sums;
    std::set<int> spans;
    std::vector<std::string> size, parity, edge; // four-character patterns that are on
    std::string roadText;                        // 杀012路 box: 012 patterns separated by blanks
    std::string recent;                          // 杀最近开出号 box
    Refill refill; // "roadText", "recent" when extracted; positions 1234 (前四) or 2345 (后四)
    bool operator==(const FourStarSettings&) const = default;
};

// Each filter of the four-star maker once, in the order generation applies them; every test reads
// the candidate as text.
const FilterTable<FourStarSettings>& FiltersOf(const FourStarSettings&);

// The candidates in the order generation tests them. Digit rows: every number of the rows,
// ascending. Typed base: the entries between blanks and line breaks (BetItems), each whole,
// whatever its length or characters; commas separate nothing.
std::vector<std::string> FourStarCandidates(const FourStarSettings& settings);

// "开始做号" of the four-star window. Survivors keep the candidates' order (repeats of a typed
// base included). A typed entry holding a character that is no digit has no 奇偶 pattern, so
// the 奇偶 kills never hit it; the other tests read such a character as the digit 0.
Result<MakerOutcome> MakeFourStar(const FourStarSettings& settings);

// "添加" of 杀三码组合: the three rows' digits, first row first, after a blank when the box is not
// empty. Fails with "所选择的数据不完整。" unless every row holds a digit.
Result<std::string> AddThreeDigitCombo(std::string_view box, std::string_view first, std::string_view second,
                                       std::string_view third);

// Which four digits of a draw the extractions use: "前四" (万千百十) or "后四" (千百十个).
enum class FourDigits
{
    First,
    Last
};
inline constexpr std::string_view kFirstFour = "前四";
inline constexpr std::string_view kLastFour = "后四";
PositionSet FourDigitPositions(FourDigits which);

// The period boxes of the four-star window: an error with "请输入正确的期数。" when the text is no
// number; no count (the history cannot be read with it, so the box keeps its text) for a number
// that is not a whole count; else the count (0 reads nothing and empties the box).
inline constexpr std::string_view kMessageBadPeriods = "请输入正确的期数。";
Result<std::optional<int>> FourStarPeriodCount(std::string_view text);

// "提取" of 杀012路: the 012 pattern of the chosen four digits of every draw, newest first, each
// text once, joined by blanks. Draws without a numeric result are passed over.
std::string CollectRecentRoads(const std::vector<std::string>& drawNumbersNewestFirst, FourDigits which);

// Whether the text reads as a number: blanks around it, a sign, digits with at most one decimal
// point; its value.
std::optional<double> NumberValue(std::string_view text);

} // namespace qinglan::makers
