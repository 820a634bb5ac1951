#include "MakerAdapters.h"

#include "makers/MakerModel.h"
#include "model/DrawNumber.h"

#include <algorithm>

namespace qinglan::backtest::detail {

namespace {

using namespace makers;

const RefillEntry* EntryOf(const Refill& refill, std::string_view box)
{
    const auto found = refill.find(box);
    return found == refill.end() ? nullptr : &found->second;
}

PositionSet PositionsOr(const std::string& positions, const char* fallback)
{
    const auto parsed = PositionSet::parse(positions);
    return parsed.ok() ? parsed.value() : PositionSet::parse(fallback).value();
}

// The two- and three-star recent numbers: "0" empties the box, otherwise CollectRecent at the
// positions that were on (the window's default when none).
void RefillRecent(std::string& box, const RefillEntry& entry, const HistoryBehind& behind, const char* fallback)
{
    box = entry.periods == 0 ? std::string()
                             : CollectRecent(behind.newest(entry.periods), PositionsOr(entry.positions, fallback));
}

template <class Settings> void ClearShared(Settings& s)
{
    s.banker = BankerSettings{};
    s.sums.clear();
    s.spans.clear();
    s.recent.clear();
}

template <class Settings> bool CopyShared(Settings& s, const Settings& from, std::string_view name)
{
    if (name == "胆码") {
        s.banker.digits = from.banker.digits;
        s.banker.counts = from.banker.counts;
        s.banker.countMode = from.banker.countMode;
    } else if (name == "胆组") {
        s.banker.groups = from.banker.groups;
        s.banker.groupCounts = from.banker.groupCounts;
    } else if (name == "和值") {
        s.sums = from.sums;
    } else if (name == "跨度") {
        s.spans = from.spans;
    } else if (name == "近期开出号") {
        s.recent = from.recent;
    } else {
        return false;
    }
    return true;
}

template <class Settings> void OpenRows(Settings& s)
{
    for (auto& row : s.rows)
        row = std::string(kAllDigits);
    s.typed.reset();
}

} // namespace

std::vector<std::string> HistoryBehind::newest(int count) const
{
    std::vector<std::string> out;
    if (numbers == nullptr || from >= numbers->size() || count <= 0)
        return out;
    const std::size_t end = std::min(numbers->size(), from + static_cast<std::size_t>(count));
    out.assign(numbers->begin() + static_cast<std::ptrdiff_t>(from), numbers->begin() + static_cast<std::ptrdiff_t>(end));
    return out;
}

std::string HistoryBehind::latestNumeric() const
{
    for (std::size_t i = from; numbers != nullptr && i < numbers->size(); ++i) {
        if (IsDrawNumber((*numbers)[i]))
            return (*numbers)[i];
    }
    return {};
}

std::vector<std::int32_t> RowsByNumber(const FiveStarTable& table)
{
    std::vector<std::int32_t> rowOf(static_cast<std::size_t>(CandidateCount(5)), -1);
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        const auto number = table.rows[i].number;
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
        const auto row = rowOf[static_cast<std::size_t>(std::stoi(number))];
        if (row >= 0)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<std::string> lists;
    lists.reserve(rows.size());
    for (const auto row : rows) {
        const auto& r = table.rows[static_cast<std::size_t>(row)];
        lists.push_back(sums ? table.pairSumLists[r.pairSums] : table.pairDiffLists[r.pairDiffs]);
    }
    return PairListBox(lists);
}

void ClearFilters(TwoStarSettings& s)
{
    ClearShared(s);
    s.roads.clear();
    s.size.clear();
    s.parity.clear();
    s.edge.clear();
    s.compound.clear();
}

void ClearFilters(ThreeStarSettings& s)
{
    ClearShared(s);
    s.combos.clear();
    s.roads.clear();
    s.size.clear();
    s.parity.clear();
    s.edge.clear();
    s.compound.clear();
    s.broken.clear();
    s.shapes.clear();
}

void ClearFilters(FourStarSettings& s)
{
    ClearShared(s);
    s.combos.clear();
    s.size.clear();
    s.parity.clear();
    s.edge.clear();
    s.roadText.clear();
}

void ClearFilters(FiveStarSettings& s)
{
    ClearShared(s);
    s.combos.clear();
    s.roadText.clear();
    s.size.clear();
    s.parity.clear();
    s.edge.clear();
    s.fiveShapes.clear();
    s.groupKinds.clear();
    s.repeat = 0;
    s.pairSums.clear();
    s.pairDiffs.clear();
}

void ClearFilters(GroupSelectSettings& s)
{
    s.banker = BankerSettings{};
    s.sums.clear();
    s.spans.clear();
    s.combos.clear();
}

void CopyFilter(TwoStarSettings& s, const TwoStarSettings& from, std::string_view name)
{
    if (CopyShared(s, from, name))
        return;
    if (name == "012路")
        s.roads = from.roads;
    else if (name == "大小")
        s.size = from.size;
    else if (name == "奇偶")
        s.parity = from.parity;
    else if (name == "边中")
        s.edge = from.edge;
    else if (name == "垃圾复式")
        s.compound = from.compound;
}

void CopyFilter(ThreeStarSettings& s, const ThreeStarSettings& from, std::string_view name)
{
    if (CopyShared(s, from, name))
        return;
    if (name == "二码组合")
        s.combos = from.combos;
    else if (name == "012路")
        s.roads = from.roads;
    else if (name == "大小")
        s.size = from.size;
    else if (name == "奇偶")
        s.parity = from.parity;
    else if (name == "边中")
        s.edge = from.edge;
    else if (name == "复式")
        s.compound = from.compound;
    else if (name == "断组")
        s.broken = from.broken;
    else if (FindThreeStarShape(name) != nullptr)
        s.shapes = {std::string(name)};
}

void CopyFilter(FourStarSettings& s, const FourStarSettings& from, std::string_view name)
{
    if (CopyShared(s, from, name))
        return;
    if (name == "三码组合")
        s.combos = from.combos;
    else if (name == "大小")
        s.size = from.size;
    else if (name == "奇偶")
        s.parity = from.parity;
    else if (name == "边中")
        s.edge = from.edge;
    else if (name == "012路")
        s.roadText = from.roadText;
}

void CopyFilter(FiveStarSettings& s, const FiveStarSettings& from, std::string_view name)
{
    if (CopyShared(s, from, name))
        return;
    if (name == "形态") {
        s.fiveShapes = from.fiveShapes;
    } else if (name == "组选") {
        s.groupKinds = from.groupKinds;
    } else if (name == "重号") {
        s.repeat = from.repeat;
        s.latestDraw = from.latestDraw;
    } else if (name == "二码和") {
        s.pairSums = from.pairSums;
    } else if (name == "二码差") {
        s.pairDiffs = from.pairDiffs;
    } else if (name == "三码组合") {
        s.combos = from.combos;
    } else if (name == "大小") {
        s.size = from.size;
    } else if (name == "奇偶") {
        s.parity = from.parity;
    } else if (name == "边中") {
        s.edge = from.edge;
    } else if (name == "012路") {
        s.roadText = from.roadText;
    }
}

void CopyFilter(GroupSelectSettings& s, const GroupSelectSettings& from, std::string_view name)
{
    if (name == "胆码") {
        s.banker.digits = from.banker.digits;
        s.banker.counts = from.banker.counts;
    } else if (name == "胆组") {
        s.banker.groups = from.banker.groups;
        s.banker.groupCounts = from.banker.groupCounts;
    } else if (name == "和值") {
        s.sums = from.sums;
    } else if (name == "跨度") {
        s.spans = from.spans;
    } else if (name == "二码组合") {
        s.combos = from.combos;
    }
}

void OpenBase(TwoStarSettings& s)
{
    OpenRows(s);
}
void OpenBase(ThreeStarSettings& s)
{
    OpenRows(s);
}
void OpenBase(FourStarSettings& s)
{
    OpenRows(s);
}
void OpenBase(FiveStarSettings& s)
{
    OpenRows(s);
}
void OpenBase(GroupSelectSettings& s)
{
    s.groupThree = s.groupSix = true;
    s.digits = std::string(kAllDigits);
}

void ApplyRefill(TwoStarSettings& s, const HistoryBehind& behind)
{
    if (const auto* entry = EntryOf(s.refill, "recent"))
        RefillRecent(s.recent, *entry, behind, "45");
}

void ApplyRefill(ThreeStarSettings& s, const HistoryBehind& behind)
{
    if (const auto* entry = EntryOf(s.refill, "recent"))
        RefillRecent(s.recent, *entry, behind, "345");
}

void ApplyRefill(FourStarSettings& s, const HistoryBehind& behind)
{
    const auto which = [](const RefillEntry& entry) {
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
    const std::pair<const char*, std::pair<std::string*, PatternKind>> patterns[] = {
        {"roadText", {&s.roadText, PatternKind::Road}},
        {"size", {&s.size, PatternKind::Size}},
        {"parity", {&s.parity, PatternKind::Parity}},
        {"edge", {&s.edge, PatternKind::Edge}}};
    for (const auto& [key, box] : patterns) {
        if (const auto* entry = EntryOf(s.refill, key))
            *box.first = RecentPatterns(box.second, behind.newest(entry->periods));
    }
    if (const auto* entry = EntryOf(s.refill, "recent")) {
        // "提取号码": the distinct numeric draws, in the order first met.
        std::string text;
        for (const auto& number : behind.newest(entry->periods)) {
            if (!IsDrawNumber(number) || text.find(number) != std::string::npos)
                continue;
            if (!text.empty())
                text += ' ';
            text += number;
        }
        s.recent = std::move(text);
    }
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

std::vector<std::string> RefilledFilters(const TwoStarSettings& s)
{
    return s.refill.count("recent") ? std::vector<std::string>{"近期开出号"} : std::vector<std::string>{};
}

std::vector<std::string> RefilledFilters(const ThreeStarSettings& s)
{
    return s.refill.count("recent") ? std::vector<std::string>{"近期开出号"} : std::vector<std::string>{};
}

std::vector<std::string> RefilledFilters(const FourStarSettings& s)
{
    std::vector<std::string> names;
    if (s.refill.count("roadText"))
        names.emplace_back("012路");
    if (s.refill.count("recent"))
        names.emplace_back("近期开出号");
    return names;
}

std::vector<std::string> RefilledFilters(const FiveStarSettings& s)
{
    static const std::pair<const char*, const char*> boxes[] = {
        {"roadText", "012路"}, {"size", "大小"},       {"parity", "奇偶"},   {"edge", "边中"},
        {"recent", "近期开出号"}, {"pairSums", "二码和"}, {"pairDiffs", "二码差"}};
    std::vector<std::string> names;
    for (const auto& [key, name] : boxes) {
        if (s.refill.count(key))
            names.emplace_back(name);
    }
    if (s.repeat != 0)
        names.emplace_back("重号");
    return names;
}

void FillRefilledBoxes(TwoStarSettings& s)
{
    if (s.refill.count("recent"))
        s.recent = "00";
}

void FillRefilledBoxes(ThreeStarSettings& s)
{
    if (s.refill.count("recent"))
        s.recent = "000";
}

void FillRefilledBoxes(FourStarSettings& s)
{
    if (s.refill.count("roadText"))
        s.roadText = "0000";
    if (s.refill.count("recent"))
        s.recent = "0000";
}

void FillRefilledBoxes(FiveStarSettings& s)
{
    if (s.refill.count("roadText"))
        s.roadText = "00000";
    if (s.refill.count("size"))
        s.size = "大大大大大";
    if (s.refill.count("parity"))
        s.parity = "奇奇奇奇奇";
    if (s.refill.count("edge"))
        s.edge = "边边边边边";
    if (s.refill.count("recent"))
        s.recent = "00000";
    if (s.refill.count("pairSums"))
        s.pairSums = "0";
    if (s.refill.count("pairDiffs"))
        s.pairDiffs = "0";
    if (s.repeat != 0)
        s.latestDraw = "00000";
}

int LongestRefill(const Refill& refill)
{
    int longest = 0;
    for (const auto& [box, entry] : refill)
        longest = std::max(longest, entry.periods);
    return longest;
}

} // namespace qinglan::backtest::detail
