/*
 * Builds the step-by-step table of one betting cycle in which every step misses until its last.
 * CheckPlanTable refuses an out-of-range request field by field. BuildPlanTable then asks
 * MultipleOfStep for each step's multiple, passing the previous multiple and the running total
 * spent. It stops at the first step that would break a plan limit or overflow a fen sum, and
 * records why in stopMessage. Each row holds that step's cost, the cumulative cost, and what a hit
 * there would return and earn.
 */
#include "BettingPlan.h"
#include "PlanSteps.h"
#include "backtest/Backtest.h"

namespace qinglan::betting {

using detail::FitsFen;
using detail::Wide;

namespace {

// The most bets of one period any maker makes: every five-star number.
constexpr std::int64_t kMostTableBets = 100000;

} // namespace

std::optional<FieldError> CheckPlanTable(const PlanTableRequest& request)
{
    // The fields are checked in this order, so only the first one out of range is reported, and
    // the plan itself is checked last.
    if (request.bets < 1 || request.bets > kMostTableBets)
        return FieldRefusal("bets", "每期注数应在 1 到 " + std::to_string(kMostTableBets) + " 之间",
                   std::to_string(request.bets));
    const Fen mostCost = FenFromYuan(backtest::kMostCost);
    if (request.costPerBet < 1 || request.costPerBet > mostCost)
        return FieldRefusal("cost", "每注金额应在 0.01 到 " + YuanText(mostCost) + " 之间", YuanText(request.costPerBet));
    const Fen mostPrize = FenFromYuan(backtest::kMostPrize);
    if (request.prize < 0 || request.prize > mostPrize)
        return FieldRefusal("prize", "中奖奖金应在 0 到 " + YuanText(mostPrize) + " 之间", YuanText(request.prize));
    if (request.steps < 1 || request.steps > kMostPlanTableSteps)
        return FieldRefusal("steps", "期数应在 1 到 " + std::to_string(kMostPlanTableSteps) + " 之间",
                   std::to_string(request.steps));
    return CheckPlan(request.plan);
}

Result<PlanTable> BuildPlanTable(const PlanTableRequest& request)
{
    if (const auto problem = CheckPlanTable(request))
        return *problem;
    const BettingPlan& plan = request.plan;
    // The cost of one step at multiple 1. MultipleOfStep scales it, and it is the cost the
    // profit-rate plan weighs against the prize.
    const Fen cost = static_cast<Fen>(request.bets * request.costPerBet); // within 10^5 × 10^8
    PlanTable table;
    Wide total = 0;
    std::int64_t previous = 0;
    for (int step = 1; step <= request.steps; ++step) {
        const std::string where = "第 " + std::to_string(step) + " 步";
        // A table stopped at its first step has no step at all to show.
        const std::string ending = step == 1 ? "，计划表一步也排不出。" : "，计划表到此为止。";
        // This must run before MultipleOfStep, which reads the custom list with at() and would
        // throw past its end.
        if (plan.kind == PlanKind::Custom && step > static_cast<int>(plan.multiples.size())) {
            table.stopMessage = "自定义倍数只有 " + std::to_string(plan.multiples.size()) + " 步。";
            break;
        }
        // With stopAfter 5, steps 1 to 5 are listed and step 6 ends the table. A stopAfter of 0 or
        // less means no stop-loss limit.
        if (plan.stopAfter > 0 && step > plan.stopAfter) {
            table.stopMessage = "止损：连挂 " + std::to_string(plan.stopAfter) + " 期后放弃本轮。";
            break;
        }
        const auto next = detail::MultipleOfStep(plan, step, previous, total, cost, request.prize);
        // An unreachable profit rate (for example, a prize of 0) makes the whole request fail, not
        // just cut the table short, because no step of such a plan can reach the target.
        if (next.problem == detail::StepProblem::Unreachable)
            return Error{std::string(kMessageRateUnreachable)};
        if (next.problem == detail::StepProblem::TooLarge) {
            table.stopMessage =
                where + "的倍数将超过 " + std::to_string(kMostPlanMultiple) + " 倍" + ending;
            break;
        }
        if (plan.maxMultiple > 0 && next.multiple > plan.maxMultiple) {
            table.stopMessage = where + "的倍数 " + std::to_string(next.multiple) + " 超过限倍 " +
                                std::to_string(plan.maxMultiple) + ending;
            break;
        }
        const Wide stepCost = Wide(next.multiple) * cost;
        const Wide ret = Wide(next.multiple) * request.prize;
        // These checks keep every narrowing cast below lossless. The last one is the step's
        // profit, ret minus the new total.
        if (!FitsFen(stepCost) || !FitsFen(total + stepCost) || !FitsFen(ret) ||
            !FitsFen(ret - total - stepCost)) {
            table.stopMessage = where + "的金额超出可计算的范围" + ending;
            break;
        }
        total += stepCost;
        PlanTableStep row;
        row.step = step;
        row.multiple = next.multiple;
        row.cost = static_cast<Fen>(stepCost);
        row.total = static_cast<Fen>(total);
        row.ret = static_cast<Fen>(ret);
        row.profit = static_cast<Fen>(ret - total);
        // For example, profit 40 on a total of 100 gives a rate of 40. The total > 0 test avoids
        // dividing by zero.
        row.rate = total > 0 ? static_cast<double>(row.profit) / static_cast<double>(row.total) * 100 : 0;
        table.steps.push_back(row);
        previous = next.multiple;
    }
    // The cumulative cost of the last step listed, or 0 when the table stopped before its first
    // step.
    table.totalIfAllMiss = table.steps.empty() ? 0 : table.steps.back().total;
    return table;
}

} // namespace qinglan::betting
