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

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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

// Settings with every filter off, the base as it is.
void ClearFilters(makers::TwoStarSettings& s);
void ClearFilters(makers::ThreeStarSettings& s);
void ClearFilters(makers::FourStarSettings& s);
void ClearFilters(makers::FiveStarSettings& s);
void ClearFilters(makers::GroupSelectSettings& s);

// Turns on in s the filter that the maker names so (its per-filter count's name) as it is in from.
void CopyFilter(makers::TwoStarSettings& s, const makers::TwoStarSettings& from, std::string_view name);
void CopyFilter(makers::ThreeStarSettings& s, const makers::ThreeStarSettings& from, std::string_view name);
void CopyFilter(makers::FourStarSettings& s, const makers::FourStarSettings& from, std::string_view name);
void CopyFilter(makers::FiveStarSettings& s, const makers::FiveStarSettings& from, std::string_view name);
void CopyFilter(makers::GroupSelectSettings& s, const makers::GroupSelectSettings& from, std::string_view name);

// Every number of the width as the base: all digits on, no typed base (group select: both kinds).
void OpenBase(makers::TwoStarSettings& s);
void OpenBase(makers::ThreeStarSettings& s);
void OpenBase(makers::FourStarSettings& s);
void OpenBase(makers::FiveStarSettings& s);
void OpenBase(makers::GroupSelectSettings& s);

// Fills every extracted box again from the draws behind the period, the way its button does; the
// five-star 直落 takes the newest numeric draw behind it.
void ApplyRefill(makers::TwoStarSettings& s, const HistoryBehind& behind);
void ApplyRefill(makers::ThreeStarSettings& s, const HistoryBehind& behind);
void ApplyRefill(makers::FourStarSettings& s, const HistoryBehind& behind);
void ApplyRefill(makers::FiveStarSettings& s, const HistoryBehind& behind, const makers::FiveStarTable* table,
                 const std::vector<std::int32_t>& rowOf);

// Names of the maker's tests that read an extracted box (with 按期提取 on).
std::vector<std::string> RefilledFilters(const makers::TwoStarSettings& s);
std::vector<std::string> RefilledFilters(const makers::ThreeStarSettings& s);
std::vector<std::string> RefilledFilters(const makers::FourStarSettings& s);
std::vector<std::string> RefilledFilters(const makers::FiveStarSettings& s);

// The settings with each extracted box holding something, so that the maker lists every test that
// any period may run.
void FillRefilledBoxes(makers::TwoStarSettings& s);
void FillRefilledBoxes(makers::ThreeStarSettings& s);
void FillRefilledBoxes(makers::FourStarSettings& s);
void FillRefilledBoxes(makers::FiveStarSettings& s);

// The longest extraction of the settings.
int LongestRefill(const makers::Refill& refill);

} // namespace qinglan::backtest::detail
