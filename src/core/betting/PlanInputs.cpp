#include "BettingPlan.h"
#include "backtest/Backtest.h"
#include "backtest/RunParts.h"

#include <algorithm>

namespace qinglan::betting {

std::vector<PlanInput> PlanInputs(const backtest::BacktestRequest& request,
                                  const backtest::BacktestReport& report)
{
    const bool group = request.kind == backtest::MakerKind::GroupSelect;
    const Fen costPerBet = FenFromYuan(request.cost);
    const Fen prize = FenFromYuan(request.prize);
    const Fen groupSixPrize = FenFromYuan(request.groupSixPrize);
    std::vector<PlanInput> inputs;
    inputs.reserve(report.periods.size());
    for (const auto& period : report.periods) {
        PlanInput input;
        input.period = period.period;
        input.tested = period.tested();
        input.hit = period.outcome == backtest::PeriodOutcome::Hit;
        if (input.tested) {
            // The request's caps bound this: at most 10^5 bets (five stars) of at most 10^8 fen.
            input.cost = static_cast<Fen>(period.bets) * costPerBet;
            input.prize = prize;
            if (group) {
                // A 组六 draw pays the 组六 prize; the plan sizes its steps before the draw is known.
                const auto winner = backtest::run::WinnerOf(request.kind, period.draw, request.positions);
                if (winner.groupSix)
                    input.prize = groupSixPrize;
                input.sizingPrize = std::min(prize, groupSixPrize);
            }
        }
        inputs.push_back(std::move(input));
    }
    return inputs;
}

} // namespace qinglan::betting
