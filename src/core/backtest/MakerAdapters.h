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
#include <type_traits>
#include <variant>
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

// Settings with every filter of the maker's table off, the base as it is.
template <class S> void ClearFilters(S& s)
{
    for (const auto& filter : makers::FiltersOf(s))
        makers::ClearFilter(filter, s);
}

// Turns on in s the filter that the maker names so (its per-filter count's name) as it is in from.
template <class S> void CopyFilter(S& s, const S& from, std::string_view name)
{
    for (const auto& filter : makers::FiltersOf(s)) {
        if (makers::FilterNamed(filter, name)) {
            makers::CopyFilter(filter, s, from, name);
            return;
        }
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

// Names of the maker's tests that read an extracted box (with 按期提取 on), and of those that read
// the latest draw whenever they are on (the five-star 重号).
template <class S> std::vector<std::string> RefilledFilters(const S& s)
{
    std::vector<std::string> names;
    for (const auto& filter : makers::FiltersOf(s)) {
        const bool box = filter.refill.kind == makers::RefillKind::Box && s.refill.count(filter.key) != 0;
        const bool latest = filter.refill.kind == makers::RefillKind::LatestDraw && makers::FilterIsOn(filter, s);
        if (box || latest)
            names.emplace_back(filter.name);
    }
    return names;
}

// The settings with each extracted box holding something, so that the maker lists every test that
// any period may run.
template <class S> void FillRefilledBoxes(S& s)
{
    for (const auto& filter : makers::FiltersOf(s)) {
        const auto* box = std::get_if<std::string S::*>(&filter.member);
        if (filter.refill.kind == makers::RefillKind::Box && box != nullptr && s.refill.count(filter.key) != 0)
            s.**box = std::string(filter.refill.filler);
        if constexpr (requires { s.latestDraw; }) {
            if (filter.refill.kind == makers::RefillKind::LatestDraw && makers::FilterIsOn(filter, s))
                s.latestDraw = std::string(filter.refill.filler);
        }
    }
}

// The longest extraction of the settings.
int LongestRefill(const makers::Refill& refill);

} // namespace qinglan::backtest::detail
