// The per-period way: every tested period runs the maker on its own refilled settings.

#include "RunParts.h"

#include "model/BetText.h"

namespace qinglan::backtest::run {

namespace {

// Whether the filter alone kills the winning number, asked of the maker with the winner as base.
template <class S>
bool KillsAlone(const S& s, std::string_view name, const Winner& winner, const MakerContext& context)
{
    // A winner that this kind cannot form is never counted as killed.
    if (!winner.possible)
        return false;
    S only = OnlyFilter(s, name);
    std::optional<FiveStarTable> one;
    if constexpr (std::is_same_v<S, GroupSelectSettings>) {
        detail::OpenBase(only);
    } else if constexpr (std::is_same_v<S, FiveStarSettings>) {
        // A typed base is replaced by the winner alone, so the run asks only whether the winner
        // survives.
        if (only.typed) {
            only.typed = winner.text;
        } else {
            // Without a typed base, the five-star base is narrowed to a one-row table holding the
            // winner's row. A winner with no row counts as not killed.
            const auto row = context.rowOf.empty() ? -1 : context.rowOf[static_cast<std::size_t>(winner.number)];
            if (row < 0)
                return false;
            detail::OpenBase(only);
            one = OneRowTable(*context.table, row);
        }
    } else {
        only.typed = winner.text;
    }
    const auto outcome = Make(only, context, one ? &*one : nullptr);
    // A failed run counts as not killing. Only a successful result that lacks the winner marks the
    // filter as a killer.
    return outcome.ok() && !HoldsEntry(outcome->result, winner.text);
}

} // namespace

template <class S>
Result<BacktestReport> RunPerPeriod(const BacktestRequest& request, const S& settings,
                                    const std::vector<HistoryDraw>& history, const std::vector<std::string>& numbers,
                                    const MakerContext& context, std::vector<std::string> names,
                                    const BacktestControl& control)
{
    // Reused across periods and zeroed before each one, so a filter absent from a period's kills
    // reports 0.
    std::vector<long long> killed(names.size(), 0);
    const auto test = [&](ReportBuilder& builder, const HistoryDraw& draw, const HistoryBehind& behind) {
        S s = settings;
        if (request.refill)
            Refill(s, behind, context);
        const auto outcome = Make(s, context, context.table);
        if (!outcome.ok()) {
            // A failure caused by cancelling ends the walk. Any other failure records the period
            // as stopped, and the walk continues.
            if (Cancelled(control))
                return false;
            builder.stopped(draw, outcome.error().message);
            return true;
        }
        const Winner winner = WinnerOf(request.kind, draw.number, request.positions);
        const bool hit = winner.possible && HoldsEntry(outcome->result, winner.text);
        std::uint32_t killers = 0;
        std::fill(killed.begin(), killed.end(), 0);
        for (const auto& kill : outcome->kills) {
            // Kills under names not in the builder's list are ignored. A name's position gives
            // both its slot in killed and its bit in the killers mask.
            const auto at = std::find(builder.names().begin(), builder.names().end(), kill.name);
            if (at == builder.names().end())
                continue;
            const auto slot = static_cast<std::size_t>(at - builder.names().begin());
            killed[slot] = kill.killed;
            // Each filter that fired is run again on its own to decide whether it alone removed
            // the winner.
            if (KillsAlone(s, kill.name, winner, context))
                killers |= 1U << slot;
        }
        builder.tested(draw, winner, BetCount(outcome->result), hit, killers, killed);
        return true;
    };
    return EachPeriod(request, history, numbers, std::move(names), control, test);
}

QINGLAN_BACKTEST_RUN_FOR_EVERY_MAKER(RunPerPeriod)

} // namespace qinglan::backtest::run
