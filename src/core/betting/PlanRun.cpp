/*
 * Runs a betting plan over the periods, oldest first. A Cycle keeps the step, the previous
 * multiple and the cycle's spending, and detail::MultipleOfStep turns these into each period's
 * multiple. Each tested period is sized, checked against 限倍 and the money range, and paid from the
 * balance, and it may end its cycle; untested periods only carry the balance. A capital-free
 * balance runs on past a bust to give 资金需求. After the last period the same sizing says what to bet
 * next.
 */
#include "BettingPlan.h"
#include "PlanSteps.h"
#include "draws/PeriodCode.h"

#include <algorithm>

namespace qinglan::betting {

using detail::FitsFen;
using detail::PeriodName;
using detail::Wide;

namespace {

// Where a cycle stands between two periods.
struct Cycle
{
    bool open = false;
    int step = 0;
    std::int64_t previous = 0; // the multiple of the step before
    Wide spent = 0;            // since the cycle began
    int lastBet = -1;          // the row of that step

    // restart leaves step at 0; every caller that opens a new cycle sets step to 1 right after.
    void restart()
    {
        open = false;
        step = 0;
        previous = 0;
        spent = 0;
        lastBet = -1;
    }
};

} // namespace

Result<PlanRun> RunPlan(const BettingPlan& plan, const std::vector<PlanInput>& inputs)
{
    if (const auto problem = CheckPlan(plan))
        return *problem;
    PlanRun run;
    run.periods.resize(inputs.size());
    PlanSummary& s = run.summary;
    const Fen start = plan.capital.value_or(0);
    s.startingCapital = start;

    Wide balance = start, spentTotal = 0, returnedTotal = 0, peak = start, drawdown = 0;
    // The same plan without a capital, relative to the start: it goes on after a bust so that
    // 资金需求 covers the whole history.
    Wide free = 0, lowest = 0;
    bool bust = false;
    int missRun = 0;
    std::int64_t missRunMultiple = 0;
    Cycle cycle;

    for (std::size_t i = 0; i < inputs.size(); ++i) {
        PlanPeriod& row = run.periods[i];
        const PlanInput& input = inputs[i];
        // Each row takes the balance so far first, so skipped periods, and those after a stop or a
        // bust, show it unchanged.
        row.balance = static_cast<Fen>(balance);
        if (s.stoppedAt || !input.tested)
            continue; // an open cycle waits for the next tested period

        if (!cycle.open) {
            cycle.restart();
            cycle.step = 1;
        }
        const Fen sizingPrize = input.sizingPrize.value_or(input.prize);
        auto step =
            detail::MultipleOfStep(plan, cycle.step, cycle.previous, cycle.spent, input.cost, sizingPrize);
        if (step.problem == detail::StepProblem::None && plan.maxMultiple > 0 &&
            step.multiple > plan.maxMultiple) {
            // 限倍: the cycle is given up before this period, which begins the next one. CheckPlan
            // keeps the first step within the cap, so this happens at step 2 or later.
            if (!bust && cycle.lastBet >= 0)
                run.periods[static_cast<std::size_t>(cycle.lastBet)].end = CycleEnd::Capped;
            if (!bust)
                ++s.cyclesCapped;
            cycle.restart();
            cycle.step = 1;
            step = detail::MultipleOfStep(plan, 1, 0, 0, input.cost, sizingPrize);
        }
        // A 利润率 step that can never reach its rate fails the whole run instead of stopping at this
        // period.
        if (step.problem == detail::StepProblem::Unreachable)
            return Error{std::string(kMessageRateUnreachable)};
        const std::string afterBust = bust ? "，资金需求只算到此前" : "";
        if (step.problem == detail::StepProblem::TooLarge) {
            s.stoppedAt = static_cast<int>(i);
            s.stopMessage = PeriodName(inputs, i) + "的倍数将超过 " + std::to_string(kMostPlanMultiple) +
                            " 倍，倍投在此停止" + afterBust + "。";
            continue;
        }

        const std::int64_t multiple = step.multiple;
        const Wide spend = Wide(multiple) * input.cost;
        const Wide returned = input.hit ? Wide(multiple) * input.prize : 0;
        // A bust needs a capital. With a balance of 100.00 and a step costing 200.00 the period is
        // not bet and bustAt is set, and bets stays false for every later period.
        const bool busts = !bust && plan.capital && balance < spend;
        const bool bets = !bust && !busts;
        const Wide nextBalance = bets ? balance - spend + returned : balance;
        const Wide nextPeak = std::max(peak, nextBalance);
        // Every sum is checked before any state changes, so a stop leaves the balance, the totals
        // and the cycle as the previous period left them.
        if (!FitsFen(spend) || !FitsFen(returned) || !FitsFen(free - spend) ||
            !FitsFen(free - spend + returned) || !FitsFen(nextBalance) || !FitsFen(spentTotal + spend) ||
            !FitsFen(returnedTotal + returned) || !FitsFen(nextPeak - nextBalance) ||
            !FitsFen(cycle.spent + spend)) {
            s.stoppedAt = static_cast<int>(i);
            s.stopMessage = PeriodName(inputs, i) + "的金额超出可计算的范围，倍投在此停止" + afterBust + "。";
            continue;
        }

        // lowest is taken after paying and before the return. From free 0, a 2.00 bet that hits
        // 10.00 sets lowest to -2.00 and free to 8.00, so 资金需求 is 2.00 even for a winning period.
        lowest = std::min(lowest, free - spend);
        free += returned - spend;
        if (busts) {
            bust = true;
            s.bustAt = static_cast<int>(i);
        }
        if (bets) {
            row.multiple = multiple;
            row.spent = static_cast<Fen>(spend);
            row.returned = static_cast<Fen>(returned);
            row.step = cycle.step;
            balance = nextBalance;
            row.balance = static_cast<Fen>(balance);
            spentTotal += spend;
            returnedTotal += returned;
            peak = nextPeak;
            drawdown = std::max(drawdown, peak - balance);
            // A cycle is counted when its first step is bet, so a cycle whose first step falls on
            // the bust period is not counted.
            s.cycles += cycle.step == 1 ? 1 : 0;
            // The miss run spans cycles: only a hit resets it, so a stop-loss, list end or cap
            // does not clear it.
            if (input.hit) {
                missRun = 0;
                missRunMultiple = 0;
            } else {
                ++missRun;
                missRunMultiple = std::max(missRunMultiple, multiple);
                if (missRun > s.longestMissRun) {
                    s.longestMissRun = missRun;
                    s.longestMissRunMultiple = missRunMultiple;
                }
            }
        }

        // The cycle moves on in the run and, after a bust, in the run without a capital alike.
        CycleEnd end = CycleEnd::None;
        // A hit is looked at before 止损, so a hit on step stopAfter counts as Won. 限倍 ends are not
        // set here; they are found when the next tested period is sized.
        if (input.hit)
            end = CycleEnd::Won;
        else if (plan.stopAfter > 0 && cycle.step >= plan.stopAfter)
            end = CycleEnd::StopLoss;
        else if (plan.kind == PlanKind::Custom && cycle.step >= static_cast<int>(plan.multiples.size()))
            end = CycleEnd::ListEnd;
        if (bets) {
            row.end = end;
            s.cyclesWon += end == CycleEnd::Won ? 1 : 0;
            s.cyclesStopLoss += end == CycleEnd::StopLoss ? 1 : 0;
            s.cyclesListEnd += end == CycleEnd::ListEnd ? 1 : 0;
        }
        // The cycle advances after a bust too, so the capital-free balance follows the steps the
        // plan would have bet.
        if (end != CycleEnd::None) {
            cycle.restart();
        } else {
            cycle.open = true;
            cycle.spent += spend;
            cycle.previous = multiple;
            cycle.lastBet = static_cast<int>(i);
            ++cycle.step;
        }
    }

    NextBet& next = run.next;
    if (!inputs.empty())
        next.period = PeriodAfter(inputs.back().period).value_or(std::string());
    const auto newest =
        std::find_if(inputs.rbegin(), inputs.rend(), [](const PlanInput& in) { return in.tested; });
    if (bust) {
        next.why = "已爆仓，不再投注";
    } else if (s.stoppedAt) {
        next.why = "倍投已停止";
    } else if (newest == inputs.rend()) {
        next.why = "还没有投注过的期";
    } else {
        // Where the cycle stands after the newest period, with that period's cost for the next one.
        Cycle at = cycle;
        if (!at.open) {
            at.restart();
            at.step = 1;
        }
        const Fen sizingPrize = newest->sizingPrize.value_or(newest->prize);
        auto step = detail::MultipleOfStep(plan, at.step, at.previous, at.spent, newest->cost, sizingPrize);
        if (step.problem == detail::StepProblem::None && plan.maxMultiple > 0 &&
            step.multiple > plan.maxMultiple) {
            at.restart();
            at.step = 1;
            step = detail::MultipleOfStep(plan, 1, 0, 0, newest->cost, sizingPrize);
        }
        const Wide spend = Wide(step.multiple) * newest->cost;
        if (step.problem == detail::StepProblem::Unreachable) {
            next.why = std::string(kMessageRateUnreachable);
        } else if (step.problem == detail::StepProblem::TooLarge || !FitsFen(spend)) {
            next.why = "下一步的倍数将超过 " + std::to_string(kMostPlanMultiple) + " 倍";
        } else if (plan.capital && balance < spend) {
            next.why = "余额 " + YuanText(static_cast<Fen>(balance)) + "元不够投入 " +
                       YuanText(static_cast<Fen>(spend)) + "元";
        } else {
            next.bets = true;
            next.step = at.step;
            next.multiple = step.multiple;
            next.cost = static_cast<Fen>(spend);
        }
    }

    s.finalBalance = static_cast<Fen>(balance);
    s.totalSpent = static_cast<Fen>(spentTotal);
    s.totalReturned = static_cast<Fen>(returnedTotal);
    s.returnPerYuan =
        spentTotal > 0 ? static_cast<double>(returnedTotal) / static_cast<double>(spentTotal) : 0;
    s.largestDrawdown = static_cast<Fen>(drawdown);
    s.capitalNeeded = static_cast<Fen>(-lowest);
    return run;
}

HonestFigures HonestFiguresOf(const std::vector<PlanInput>& inputs, std::int64_t multiple)
{
    HonestFigures figures;
    figures.multiple = multiple;
    Wide returns = 0, costs = 0;
    for (const auto& input : inputs) {
        if (!input.tested)
            continue;
        ++figures.tested;
        costs += input.cost;
        if (input.hit) {
            ++figures.hits;
            returns += input.prize;
        }
    }
    if (figures.tested > 0)
        figures.hitRate = static_cast<double>(figures.hits) / figures.tested;
    if (costs > 0)
        figures.expectedReturnPerYuan = static_cast<double>(returns) / static_cast<double>(costs);
    // When RunPlan refuses FlatPlan(multiple), for example for a 倍数 out of range, atOne keeps its
    // defaults.
    if (auto run = RunPlan(FlatPlan(multiple), inputs))
        figures.atOne = std::move(run.value().summary);
    return figures;
}

} // namespace qinglan::betting
