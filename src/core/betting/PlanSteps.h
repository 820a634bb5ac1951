#pragma once

// The multiple of one step of a cycle, shared by the run over a back-test and the plan table.

#include "BettingPlan.h"

#include <string>
#include <vector>

namespace qinglan::betting::detail {

using Wide = __int128;

// Every sum of fen a plan keeps must fit here; anything wider is refused, never wrapped.
bool FitsFen(Wide value);

enum class StepProblem
{
    None,
    Unreachable, // 利润率: a hit pays no more than the step's bets cost
    TooLarge     // the multiple would go above kMostPlanMultiple
};

struct StepMultiple
{
    std::int64_t multiple = 0;
    StepProblem problem = StepProblem::None;
};

// step counts from 1; previous is the multiple of the step before as bet (unused at step 1); spent
// is what the cycle has spent before this step; cost and prize are this step's at multiple 1. The
// multiple returned is the one bet, the plan's base multiple included. A 自定义 plan is only asked
// for steps its list holds.
StepMultiple MultipleOfStep(const BettingPlan& plan, int step, std::int64_t previous, Wide spent, Fen cost,
                            Fen prize);

// "第 240101023 期", or the period's place when the input has no 期号.
std::string PeriodName(const std::vector<PlanInput>& inputs, std::size_t index);

} // namespace qinglan::betting::detail
