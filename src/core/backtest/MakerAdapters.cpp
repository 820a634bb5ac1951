/*
 * Refills each maker's extracted boxes from the draws older than a tested period, calling the
 * makers' own collectors. HistoryBehind gives a newest-first window into the history. Each
 * ApplyRefill overload looks up the settings' Refill entries by box key and rewrites only the
 * boxes that have an entry. The five-star pair boxes take their lists from a table, through the
 * number-to-row index that RowsByNumber builds.
 */
#include "MakerAdapters.h"

#include "makers/MakerModel.h"
#include "model/DrawNumber.h"

#include <algorithm>

namespace qinglan::backtest::detail {

namespace {

using namespace makers;

const RefillEntry* EntryOf(const Refill& refill, std::string_view box)
{
    // Returns null when that box has no extraction entry, so the caller leaves the box unchanged.
    const auto found = refill.find(box);
    return found == refill.end() ? nullptr : &found->second;
}

PositionSet PositionsOr(const std::string& positions, const char* fallback)
{
    // Unparseable positions fall back to the window's default string. The code takes that
    // default's parse as certain to succeed.
    const auto parsed = PositionSet::parse(positions);
    return parsed.ok() ? parsed.value() : PositionSet::parse(fallback).value();
}

// The two- and three-star recent numbers: CollectRecent at the positions that were on (the window's
// default when none); an extraction of 0 periods reads no draw and so empties the box.
void RefillRecent(std::string& box, const Refill& refill, const HistoryBehind& behind, const char* fallback)
{
    if (const auto* entry = EntryOf(refill, "recent"))
        box = CollectRecent(behind.newest(entry->periods), PositionsOr(entry->positions, fallback));
}

} // namespace

std::vector<std::string> HistoryBehind::newest(int count) const
{
    std::vector<std::string> out;
    // Returns empty for null history, a start at or past the end, or a count of zero or less.
    if (numbers == nullptr || from >= numbers->size() || count <= 0)
        return out;
    // The window is clamped to the history. For example, with size 10, from 8 and count 5, end is
    // 10 and two draws are returned.
    const std::size_t end = std::min(numbers->size(), from + static_cast<std::size_t>(count));
    out.assign(numbers->begin() + static_cast<std::ptrdiff_t>(from), numbers->begin() + static_cast<std::ptrdiff_t>(end));
    return out;
}

std::string HistoryBehind::latestNumeric() const
{
    // Skips draws whose result is not numeric and returns the first numeric one at from or older.
    for (std::size_t i = from; numbers != nullptr && i < numbers->size(); ++i) {
        if (IsDrawNumber((*numbers)[i]))
            return (*numbers)[i];
    }
    return {};
}

std::vector<std::int32_t> RowsByNumber(const FiveStarTable& table)
{
    // Indexed by the five-digit number itself, with every slot starting at -1 for "no row".
    std::vector<std::int32_t> rowOf(static_cast<std::size_t>(CandidateCount(5)), -1);
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        const auto number = table.rows[i].number;
        // Numbers out of range are ignored. When a number repeats, it keeps its first row.
        if (number >= 0 && number < CandidateCount(5) && rowOf[static_cast<std::size_t>(number)] < 0)
            rowOf[static_cast<std::size_t>(number)] = static_cast<std::int32_t>(i);
    }
    return rowOf;
}

std::string PairListBoxFromTable(const FiveStarTable& table, const std::vector<std::int32_t>& rowOf,
                                 const std::vector<std::string>& numbers, bool sums)
{
    std::vector<std::int32_t> rows;
    for (const auto& number : numbers) {
        if (!IsDrawNumber(number))
            continue;
        // This index assumes IsDrawNumber passes only numbers below rowOf's size.
        const auto row = rowOf[static_cast<std::size_t>(std::stoi(number))];
        if (row >= 0)
            rows.push_back(row);
    }
    // Sorting and removing duplicates puts the rows in table order, each once. For example, draws
    // whose rows are 7, 3 and 7 yield 3 then 7.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<std::string> lists;
    lists.reserve(rows.size());
    for (const auto row : rows) {
        const auto& r = table.rows[static_cast<std::size_t>(row)];
        // Takes the row's list from pairSumLists when sums is true, otherwise from pairDiffLists.
        lists.push_back(sums ? table.pairSumLists[r.pairSums] : table.pairDiffLists[r.pairDiffs]);
    }
    return PairListBox(lists);
}

void ApplyRefill(TwoStarSettings& s, const HistoryBehind& behind)
{
    // "45" is the two-star default positions, and "345" is the three-star default.
    RefillRecent(s.recent, s.refill, behind, "45");
}

void ApplyRefill(ThreeStarSettings& s, const HistoryBehind& behind)
{
    RefillRecent(s.recent, s.refill, behind, "345");
}

void ApplyRefill(FourStarSettings& s, const HistoryBehind& behind)
{
    const auto which = [](const RefillEntry& entry) {
        // Only exactly "1234" selects the first four digits; anything else, including empty,
        // selects the last four.
        return entry.positions == "1234" ? FourDigits::First : FourDigits::Last;
    };
    if (const auto* entry = EntryOf(s.refill, "roadText"))
        s.roadText = CollectRecentRoads(behind.newest(entry->periods), which(*entry));
    if (const auto* entry = EntryOf(s.refill, "recent"))
        s.recent = CollectRecent(behind.newest(entry->periods), FourDigitPositions(which(*entry)));
}

void ApplyRefill(FiveStarSettings& s, const HistoryBehind& behind, const FiveStarTable* table,
                 const std::vector<std::int32_t>& rowOf)
{
    // Maps each pattern box key to its member and pattern kind, so all four pattern boxes refill
    // in one loop.
    const std::pair<const char*, std::pair<std::string*, PatternKind>> patterns[] = {
        {"roadText", {&s.roadText, PatternKind::Road}},
        {"size", {&s.size, PatternKind::Size}},
        {"parity", {&s.parity, PatternKind::Parity}},
        {"edge", {&s.edge, PatternKind::Edge}}};
    for (const auto& [key, box] : patterns) {
        if (const auto* entry = EntryOf(s.refill, key))
            *box.first = RecentPatterns(box.second, behind.newest(entry->periods));
    }
    // "提取号码": the distinct numeric draws, in the order first met.
    if (const auto* entry = EntryOf(s.refill, "recent"))
        s.recent = CollectRecent(behind.newest(entry->periods), PositionSet::parse("12345").value());
    // Without a table, the pair-sum and pair-difference boxes keep their current text.
    if (table != nullptr) {
        if (const auto* entry = EntryOf(s.refill, "pairSums"))
            s.pairSums = PairListBoxFromTable(*table, rowOf, behind.newest(entry->periods), true);
        if (const auto* entry = EntryOf(s.refill, "pairDiffs"))
            s.pairDiffs = PairListBoxFromTable(*table, rowOf, behind.newest(entry->periods), false);
    }
    // The window reads the newest draw whenever a repeat toggle is on.
    if (s.repeat != 0)
        s.latestDraw = behind.latestNumeric();
}

int LongestRefill(const Refill& refill)
{
    // Gives 0 when nothing is extracted. For example, recent 10 and size 30 give 30.
    int longest = 0;
    for (const auto& [box, entry] : refill)
        longest = std::max(longest, entry.periods);
    return longest;
}

} // namespace qinglan::backtest::detail
