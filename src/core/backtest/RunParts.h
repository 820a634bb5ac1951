#pragma once

// What both ways of running a back-test share: the winner of a period, the maker behind one call,
// the walk over the tested periods and the declarations of the two ways (per period, shared).

#include "Backtest.h"
#include "MakerAdapters.h"
#include "ReportBuilder.h"
#include "makers/MakerModel.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace qinglan::backtest::run {

using namespace makers;
using detail::HistoryBehind;

Winner WinnerOf(MakerKind kind, const std::string& draw, const PositionSet& positions);

bool Cancelled(const BacktestControl& control);
Error CancelledError();

// The numbers of a result list of the width; entries of another shape are passed over.
std::vector<char> Survivors(std::string_view result, int width);

bool HoldsEntry(std::string_view result, std::string_view entry);

class Progress
{
public:
    Progress(const BacktestControl& control, int total) : m_control(control), m_total(total) {}
    void done(int count)
    {
        if (!m_control.progress)
            return;
        const int percent =
            m_total == 0 ? 100 : static_cast<int>(static_cast<long long>(count) * 100 / m_total);
        if (percent != m_percent || count == m_total) {
            m_percent = percent;
            m_control.progress(count, m_total);
        }
    }

private:
    const BacktestControl& m_control;
    int m_total;
    int m_percent = -1;
};

// What runs a maker: the five-star table (and a one-row copy for quick checks) and the cancel flag.
struct MakerContext
{
    const FiveStarTable* table = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    std::vector<std::int32_t> rowOf;
};

Result<MakerOutcome> Make(const TwoStarSettings& s, const MakerContext&, const FiveStarTable*);
Result<MakerOutcome> Make(const ThreeStarSettings& s, const MakerContext&, const FiveStarTable*);
Result<MakerOutcome> Make(const FourStarSettings& s, const MakerContext&, const FiveStarTable*);
Result<MakerOutcome> Make(const FiveStarSettings& s, const MakerContext& context, const FiveStarTable* table);
Result<MakerOutcome> Make(const GroupSelectSettings& s, const MakerContext&, const FiveStarTable*);

template <class S> constexpr int WidthOf()
{
    if constexpr (std::is_same_v<S, TwoStarSettings>)
        return 2;
    else if constexpr (std::is_same_v<S, FourStarSettings>)
        return 4;
    else if constexpr (std::is_same_v<S, FiveStarSettings>)
        return 5;
    else
        return 3;
}

template <class S> constexpr bool kHasRefill = !std::is_same_v<S, GroupSelectSettings>;

template <class S> bool IsTyped(const S& s)
{
    if constexpr (std::is_same_v<S, GroupSelectSettings>)
        return false;
    else
        return s.typed.has_value();
}

template <class S> void Refill(S& s, const HistoryBehind& behind, const MakerContext& context)
{
    if constexpr (std::is_same_v<S, FiveStarSettings>)
        detail::ApplyRefill(s, behind, context.table, context.rowOf);
    else if constexpr (kHasRefill<S>)
        detail::ApplyRefill(s, behind);
}

template <class S> S OnlyFilter(const S& s, std::string_view name)
{
    S only = s;
    detail::ClearFilters(only);
    detail::CopyFilter(only, s, name);
    return only;
}

// The five-star table holding the one row of a number, for a quick run of the database filters.
FiveStarTable OneRowTable(const FiveStarTable& table, std::int32_t row);

// The tested periods, oldest first, into the report: a period without a numeric draw is skipped,
// every other one goes to test(builder, draw, behind), which reports it to the builder or, false,
// finds the run cancelled. The cancel flag is read before each period; a cancel keeps the periods
// finished before it, marked as cut short (none finished: the cancel's message).
template <class Test>
Result<BacktestReport> EachPeriod(const BacktestRequest& request, const std::vector<HistoryDraw>& history,
                                  const std::vector<std::string>& numbers, std::vector<std::string> names,
                                  const BacktestControl& control, Test test)
{
    ReportBuilder builder(request, std::move(names));
    const int count = std::min<int>(request.periods, static_cast<int>(history.size()));
    Progress progress(control, count);
    for (int k = count - 1; k >= 0; --k) {
        const auto& draw = history[static_cast<std::size_t>(k)];
        if (Cancelled(control) ||
            (IsDrawNumber(draw.number) &&
             !test(builder, draw, HistoryBehind{&numbers, static_cast<std::size_t>(k) + 1})))
            return builder.empty() ? Result<BacktestReport>(CancelledError()) : builder.finish(true);
        if (!IsDrawNumber(draw.number))
            builder.skipped(draw);
        progress.done(count - k);
    }
    return builder.finish(false);
}

// Every period runs the maker on its refilled settings; the yardstick, and the way for typed bases.
template <class S>
Result<BacktestReport> RunPerPeriod(const BacktestRequest& request, const S& settings,
                                    const std::vector<HistoryDraw>& history,
                                    const std::vector<std::string>& numbers, const MakerContext& context,
                                    std::vector<std::string> names, const BacktestControl& control);

// The work that does not depend on the history done once, and per period only what the extracted
// boxes change.
template <class S>
Result<BacktestReport> RunShared(const BacktestRequest& request, const S& settings,
                                 const std::vector<HistoryDraw>& history,
                                 const std::vector<std::string>& numbers, const MakerContext& context,
                                 std::vector<std::string> names, const BacktestControl& control);

// Whether the shared work gives what the maker gives per period.
template <class S> bool SharedFits(const S& settings, const MakerContext& context);

} // namespace qinglan::backtest::run

// Instantiates a way of running, defined in its own file, for every maker's settings.
#define QINGLAN_BACKTEST_RUN(Way, S)                                                                         \
    template Result<BacktestReport> Way<S>(                                                                  \
        const BacktestRequest&, const S&, const std::vector<HistoryDraw>&, const std::vector<std::string>&,  \
        const MakerContext&, std::vector<std::string>, const BacktestControl&);
#define QINGLAN_BACKTEST_RUN_FOR_EVERY_MAKER(Way)                                                            \
    QINGLAN_BACKTEST_RUN(Way, TwoStarSettings)                                                               \
    QINGLAN_BACKTEST_RUN(Way, ThreeStarSettings)                                                             \
    QINGLAN_BACKTEST_RUN(Way, FourStarSettings)                                                              \
    QINGLAN_BACKTEST_RUN(Way, FiveStarSettings)                                                              \
    QINGLAN_BACKTEST_RUN(Way, GroupSelectSettings)
