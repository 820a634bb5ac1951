#pragma once

#include "model/DrawNumber.h"

#include <array>
#include <bit>
#include <bitset>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan::makers {

// Candidates of a maker are the numbers 0 .. 10^width - 1, written with leading zeros.
inline constexpr int kMaxWidth = 5;
int CandidateCount(int width);
std::string CandidateText(int number, int width);

// A set of digits 0-9 as ten bits.
using DigitMask = unsigned;
DigitMask DigitMaskOf(std::string_view text); // every character '0'-'9' of the text; others ignored
std::string DigitsOf(DigitMask mask);         // ascending digits
inline int DigitCount(DigitMask mask)
{
    return __builtin_popcount(mask);
}

// "不计重" counts each banker digit once; "计重" counts the number's characters that are bankers.
enum class CountMode
{
    Distinct,
    Repeated
};
inline constexpr std::string_view kCountModeDistinct = "不计重";
inline constexpr std::string_view kCountModeRepeated = "计重";

// The banker digits (胆码) and banker groups (胆组) that every maker tests first.
struct BankerSettings
{
    std::string digits;   // banker digits that are on
    std::set<int> counts; // "中出：" counts of banker digits that are on
    CountMode countMode = CountMode::Distinct;
    std::string groups;        // the banker-group box as typed
    std::set<int> groupCounts; // "中出：" counts of groups that are on, 1-8
    bool operator==(const BankerSettings&) const = default;
};

inline constexpr std::string_view kMessageBankerWithoutCount = "您选择了胆码,但没有选择中出胆数。";
inline constexpr std::string_view kMessageGroupsWithoutCount = "您选择了胆组,但没有选择中出胆组数。";

// BankerCount of a number: banker digits occurring in it (不计重) or its characters that are
// banker digits (计重).
int BankerCount(std::string_view number, DigitMask bankers, CountMode mode);

// The banker groups split at single blanks; an empty piece (two blanks in a row) is a group that
// nothing hits. Empty when the trimmed text is empty.
std::vector<DigitMask> BankerGroups(std::string_view groupText);
// Groups holding at least one digit of the number.
int GroupHitCount(DigitMask numberDigits, const std::vector<DigitMask>& groups);

// What a quick button of the banker groups does: the group's digits are added after a blank unless
// they already occur in the box; blanks are then tidied and the box trimmed.
std::string AddBankerGroup(std::string_view box, std::string_view groupDigits);

// Plain text containment, precomputed: which numbers of one width occur anywhere in a text.
class ContainedNumbers
{
public:
    ContainedNumbers() = default;
    ContainedNumbers(std::string_view text, int width);
    bool contains(int number) const { return m_hits.test(static_cast<std::size_t>(number)); }
    bool any() const { return m_hits.any(); }

private:
    std::bitset<100000> m_hits;
};

// The recent numbers: the sub-number of every draw (newest first) at the positions, each text
// once, in order, joined by blanks. Draws without a numeric result are passed over.
std::string CollectRecent(const std::vector<std::string>& drawNumbersNewestFirst,
                          const PositionSet& positions);

// Every number of the width whose text does not occur in the result text, ascending, joined by blanks.
std::string Complement(std::string_view result, int width);

// Digits are in a row when they follow each other on the circle 0 1 … 9 0.
bool DigitsInARow(int a, int b);
// The built-in three-star lists, ascending, joined by single blanks: three digits in a row in any
// order (60 numbers), and two of the three digits in a row but not all three (420 numbers).
const std::string& ThreeInARowList();
const std::string& TwoInARowList();

// One row of the two-star window's recent-draw grid: 期号, 开奖号, 统计号, 和值, 跨度, 012路, 大小,
// 奇偶, 边中. The statistic digits are those at the positions (the last two when none); for a draw
// without a numeric result 统计号 stays empty and the statistics are "　".
std::array<std::string, 9> RecentGridRow(std::string_view period, std::string_view drawNumber,
                                         const PositionSet& positions);

} // namespace qinglan::makers
