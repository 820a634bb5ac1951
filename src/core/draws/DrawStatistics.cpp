/*
 * Turns a newest-first list of draws into statistics rows for the positions chosen in the
 * settings. Each row carries shape, sum, span, road and patterns. BuildStatisticsRows also
 * records, per row, how many draws back each digit was last seen within a window.
 * SummariseOmissions takes the newest of those counts and the largest seen for each digit.
 */
#include "DrawStatistics.h"

#include "model/Classification.h"

#include <algorithm>

namespace qinglan {

namespace {

// Whether the text is two or more repetitions of one class name (each name one character).
bool UniformPattern(std::string_view pattern, std::string_view first, std::string_view second)
{
    // The patterns are UTF-8, so each class name is 3 bytes. "大大大" (9 bytes) passes, and "大小"
    // fails.
    if (pattern.size() < 2 * first.size())
        return false;
    for (std::string_view name : {first, second}) {
        // Each name is tried alone: the pattern is uniform when it is nothing but that name
        // repeated.
        bool all = pattern.size() % name.size() == 0;
        for (std::size_t i = 0; all && i < pattern.size(); i += name.size())
            all = pattern.substr(i, name.size()) == name;
        if (all)
            return true;
    }
    return false;
}

std::string ShapeOf(const std::string& digits)
{
    switch (digits.size()) {
    case 2: return GroupShape2(digits);
    case 3: return GroupShape3(digits);
    case 4: return GroupShape4(digits);
    case 5: return GroupShape5(digits);
    default: return {};
    }
}

// Bit d set when the digit d occurs in the text.
unsigned DigitMask(std::string_view text)
{
    unsigned mask = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            mask |= 1U << (c - '0');
    }
    return mask;
}

} // namespace

std::vector<StatisticsRow> BuildStatisticsRows(const std::vector<HistoryDraw>& newestFirst,
                                               const StatisticsSettings& settings)
{
    std::vector<StatisticsRow> rows;
    rows.reserve(newestFirst.size());
    std::vector<unsigned> masks;
    masks.reserve(newestFirst.size());
    for (const auto& draw : newestFirst) {
        StatisticsRow row;
        row.period = draw.period;
        row.number = draw.number;
        // When the positions cannot be taken from the number, the row keeps analysed false and
        // empty pattern fields.
        if (auto sub = SubNumber(draw.number, settings.positions)) {
            row.subNumber = std::move(sub).value();
            row.analysed = true;
            const std::string& digits = row.subNumber;
            row.shape = ShapeOf(digits);
            row.sum = std::to_string(DigitSum(digits));
            row.span = std::to_string(DigitSpan(digits));
            row.road = Mod3Pattern(digits);
            row.bigSmall = BigSmallPattern(digits);
            row.oddEven = OddEvenPattern(digits).valueOr({});
            row.edgeMiddle = EdgeMiddlePattern(digits);
            row.bigSmallUniform = UniformPattern(row.bigSmall, "大", "小");
            row.oddEvenUniform = UniformPattern(row.oddEven, "奇", "偶");
            row.edgeMiddleUniform = UniformPattern(row.edgeMiddle, "边", "中");
        }
        // A row whose sub-number is empty gets mask 0 when the sub-number is the source, so it
        // counts as a draw with no digits.
        masks.push_back(DigitMask(settings.source == OmissionSource::DrawNumber ? row.number : row.subNumber));
        rows.push_back(std::move(row));
    }

    // The window is kept in range, so a setting of 0 behaves as 1.
    const int window = std::clamp(settings.omissionWindow, 1, kLargestOmissionWindow);
    const auto count = static_cast<int>(rows.size());
    // Only rows with a full window of older draws after them get omissions. With 25 rows and
    // window 10, rows 0 to 15 get them and the 9 oldest do not.
    for (int r = 0; r + window <= count; ++r) {
        auto& row = rows[static_cast<std::size_t>(r)];
        row.hasOmissions = true;
        for (int digit = 0; digit < 10; ++digit) {
            int away = 0;
            // away counts the draws, from this one backwards in time, before the digit appears. A
            // value equal to window means the digit did not appear anywhere in the window.
            while (away < window && !(masks[static_cast<std::size_t>(r + away)] >> digit & 1U))
                ++away;
            row.omissions[static_cast<std::size_t>(digit)] = away;
        }
    }
    return rows;
}

OmissionSummary SummariseOmissions(const std::vector<StatisticsRow>& rows)
{
    OmissionSummary summary;
    for (const auto& row : rows) {
        if (!row.hasOmissions)
            continue;
        // Rows are newest first, so current takes the counts of the newest row that has omissions.
        if (!summary.available) {
            summary.available = true;
            summary.current = row.omissions;
        }
        for (std::size_t d = 0; d < 10; ++d)
            summary.largest[d] = std::max(summary.largest[d], row.omissions[d]);
    }
    return summary;
}

} // namespace qinglan
