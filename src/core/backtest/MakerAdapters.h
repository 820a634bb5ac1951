#pragma once

// What the back-test needs to know of each maker: how its settings load, how it runs, which of its
// settings feed which named test, and how its extraction buttons fill a box from the history. The
// makers' rules stay in the makers: everything here goes through their own functions.

#include "Backtest.h"
#include "makers/FiveStarMaker.h"
#include "makers/FourStarMaker.h"
#include "makers/GroupSelectMaker.h"
#include "makers/ThreeStarMaker.h"
#include "makers/TwoStarMaker.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace qinglan::backtest::detail {

// The draws older than a tested period, newest first: numbers[from], numbers[from + 1] …
struct HistoryBehind
{
    const std::vector<std::string>* numbers = nullptr;
    std::size_t from = 0;
    std::vector<std::string> newest(int count) const;
    // The newest draw with a numeric result, empty when there is none.
    std::string latestNumeric() const;
};

// Row of each five-digit number in the five-star table, -1 where it has none.
std::vector<std::int32_t> RowsByNumber(const makers::FiveStarTable& table);

// The five-star "加载" for the numbers behind a period: the stored lists of the numbers' rows in the
// table's order, each once, in display form.
std::string PairListBoxFromTable(const makers::FiveStarTable& table, const std::vector<std::int32_t>& rowOf,
                                 const std::vector<std::string>& numbers, bool sums);

// A filter that one member of the settings holds, named as the maker names its per-filter count;
// the filter is off while the member is empty (0).
template <class S, class M> struct FilterBox
{
    std::string_view name;
    M S::*member;

    void clear(S& s) const { s.*member = M{}; }
    bool copy(S& s, const S& from, std::string_view filter) const
    {
        if (filter != name)
            return false;
        s.*member = from.*member;
        return true;
    }
};

template <class S, class M> constexpr FilterBox<S, M> Box(std::string_view name, M S::*member)
{
    return {name, member};
}

// Each maker's filters of one member. The banker filters (胆码, 胆组), the three-star shapes (one
// toggle each, all in one list) and the latest draw that the five-star 重号 reads stand apart.
inline auto FilterBoxes(const makers::TwoStarSettings&)
{
    using S = makers::TwoStarSettings;
    return std::tuple{Box("和值", &S::sums),   Box("跨度", &S::spans),       Box("近期开出号", &S::recent),
                      Box("012路", &S::roads), Box("大小", &S::size),        Box("奇偶", &S::parity),
                      Box("边中", &S::edge),   Box("垃圾复式", &S::compound)};
}
inline auto FilterBoxes(const makers::ThreeStarSettings&)
{
    using S = makers::ThreeStarSettings;
    return std::tuple{Box("和值", &S::sums),       Box("跨度", &S::spans),  Box("近期开出号", &S::recent),
                      Box("二码组合", &S::combos), Box("012路", &S::roads), Box("大小", &S::size),
                      Box("奇偶", &S::parity),     Box("边中", &S::edge),   Box("复式", &S::compound),
                      Box("断组", &S::broken)};
}
inline auto FilterBoxes(const makers::FourStarSettings&)
{
    using S = makers::FourStarSettings;
    return std::tuple{Box("和值", &S::sums),       Box("跨度", &S::spans),    Box("近期开出号", &S::recent),
                      Box("三码组合", &S::combos), Box("大小", &S::size),     Box("奇偶", &S::parity),
                      Box("边中", &S::edge),       Box("012路", &S::roadText)};
}
inline auto FilterBoxes(const makers::FiveStarSettings&)
{
    using S = makers::FiveStarSettings;
    return std::tuple{
        Box("和值", &S::sums),       Box("跨度", &S::spans),       Box("近期开出号", &S::recent),
        Box("形态", &S::fiveShapes), Box("组选", &S::groupKinds),  Box("重号", &S::repeat),
        Box("二码和", &S::pairSums), Box("二码差", &S::pairDiffs), Box("三码组合", &S::combos),
        Box("大小", &S::size),       Box("奇偶", &S::parity),      Box("边中", &S::edge),
        Box("012路", &S::roadText)};
}
inline auto FilterBoxes(const makers::GroupSelectSettings&)
{
    using S = makers::GroupSelectSettings;
    return std::tuple{Box("和值", &S::sums), Box("跨度", &S::spans), Box("二码组合", &S::combos)};
}

// Settings with every filter off, the base as it is.
template <class S> void ClearFilters(S& s)
{
    s.banker = makers::BankerSettings{};
    std::apply([&s](const auto&... box) { (box.clear(s), ...); }, FilterBoxes(s));
    if constexpr (std::is_same_v<S, makers::ThreeStarSettings>)
        s.shapes.clear();
}

// Turns on in s the filter that the maker names so (its per-filter count's name) as it is in from.
template <class S> void CopyFilter(S& s, const S& from, std::string_view name)
{
    const auto copied = [&](const auto&... box) { return (box.copy(s, from, name) || ...); };
    if (name == "胆码") {
        s.banker.digits = from.banker.digits;
        s.banker.counts = from.banker.counts;
        s.banker.countMode = from.banker.countMode; // group select reads no count mode
    } else if (name == "胆组") {
        s.banker.groups = from.banker.groups;
        s.banker.groupCounts = from.banker.groupCounts;
    } else if (std::apply(copied, FilterBoxes(s))) {
        if constexpr (std::is_same_v<S, makers::FiveStarSettings>) {
            if (name == "重号")
                s.latestDraw = from.latestDraw;
        }
    } else if constexpr (std::is_same_v<S, makers::ThreeStarSettings>) {
        if (makers::FindThreeStarShape(name) != nullptr)
            s.shapes = {std::string(name)};
    }
}

// Every number of the width as the base: all digits on, no typed base (group select: both kinds).
template <class S> void OpenBase(S& s)
{
    if constexpr (std::is_same_v<S, makers::GroupSelectSettings>) {
        s.groupThree = s.groupSix = true;
        s.digits = std::string(makers::kAllDigits);
    } else {
        for (auto& row : s.rows)
            row = std::string(makers::kAllDigits);
        s.typed.reset();
    }
}

// Fills every extracted box again from the draws behind the period, the way its button does; the
// five-star 直落 takes the newest numeric draw behind it.
void ApplyRefill(makers::TwoStarSettings& s, const HistoryBehind& behind);
void ApplyRefill(makers::ThreeStarSettings& s, const HistoryBehind& behind);
void ApplyRefill(makers::FourStarSettings& s, const HistoryBehind& behind);
void ApplyRefill(makers::FiveStarSettings& s, const HistoryBehind& behind, const makers::FiveStarTable* table,
                 const std::vector<std::int32_t>& rowOf);

// A box that an extraction button fills: its key in the settings' refill, the test that reads it,
// and something to put in it so that the maker lists that test.
template <class S> struct ExtractedBox
{
    std::string_view key;
    std::string_view filter;
    std::string S::*box;
    std::string_view filler;
};

inline auto ExtractedBoxes(const makers::TwoStarSettings&)
{
    using S = makers::TwoStarSettings;
    return std::array<ExtractedBox<S>, 1>{{{"recent", "近期开出号", &S::recent, "00"}}};
}
inline auto ExtractedBoxes(const makers::ThreeStarSettings&)
{
    using S = makers::ThreeStarSettings;
    return std::array<ExtractedBox<S>, 1>{{{"recent", "近期开出号", &S::recent, "000"}}};
}
inline auto ExtractedBoxes(const makers::FourStarSettings&)
{
    using S = makers::FourStarSettings;
    return std::array<ExtractedBox<S>, 2>{
        {{"roadText", "012路", &S::roadText, "0000"}, {"recent", "近期开出号", &S::recent, "0000"}}};
}
inline auto ExtractedBoxes(const makers::FiveStarSettings&)
{
    using S = makers::FiveStarSettings;
    return std::array<ExtractedBox<S>, 7>{{{"roadText", "012路", &S::roadText, "00000"},
                                           {"size", "大小", &S::size, "大大大大大"},
                                           {"parity", "奇偶", &S::parity, "奇奇奇奇奇"},
                                           {"edge", "边中", &S::edge, "边边边边边"},
                                           {"recent", "近期开出号", &S::recent, "00000"},
                                           {"pairSums", "二码和", &S::pairSums, "0"},
                                           {"pairDiffs", "二码差", &S::pairDiffs, "0"}}};
}

// Names of the maker's tests that read an extracted box (with 按期提取 on); the five-star 重号 reads
// the latest draw whenever it is on.
template <class S> std::vector<std::string> RefilledFilters(const S& s)
{
    std::vector<std::string> names;
    for (const auto& box : ExtractedBoxes(s)) {
        if (s.refill.count(box.key))
            names.emplace_back(box.filter);
    }
    if constexpr (std::is_same_v<S, makers::FiveStarSettings>) {
        if (s.repeat != 0)
            names.emplace_back("重号");
    }
    return names;
}

// The settings with each extracted box holding something, so that the maker lists every test that
// any period may run.
template <class S> void FillRefilledBoxes(S& s)
{
    for (const auto& box : ExtractedBoxes(s)) {
        if (s.refill.count(box.key))
            s.*box.box = std::string(box.filler);
    }
    if constexpr (std::is_same_v<S, makers::FiveStarSettings>) {
        if (s.repeat != 0)
            s.latestDraw = "00000";
    }
}

// The longest extraction of the settings.
int LongestRefill(const makers::Refill& refill);

} // namespace qinglan::backtest::detail
