#include "PlanSteps.h"

#include <limits>

namespace qinglan::betting::detail {

bool FitsFen(Wide value)
{
    return value >= std::numeric_limits<Fen>::min() && value <= std::numeric_limits<Fen>::max();
}

StepMultiple MultipleOfStep(const BettingPlan& plan, int step, std::int64_t previous, Wide spent, Fen cost,
                            Fen prize)
{
    // The plan counts in units of the base multiple; previous is a multiple as bet.
    const Wide base = plan.baseMultiple;
    Wide multiple = Wide(plan.multiple) * base;
    switch (plan.kind) {
    case PlanKind::Fixed:
        break;
    case PlanKind::Doubling:
        if (step > 1)
            multiple = Wide(previous) * plan.factor;
        break;
    case PlanKind::ProfitRate: {
        // A hit at u units pays u·B·prize against spent + u·B·cost; it makes P % when
        // u·B·(100·prize − (100+P)·cost) ≥ (100+P)·spent.
        const Wide rate = 100 + plan.profitPercent;
        const Wide margin = (100 * Wide(prize) - rate * cost) * base;
        if (margin <= 0)
            return {0, StepProblem::Unreachable};
        const Wide needed = (rate * spent + margin - 1) / margin;
        multiple = (needed > plan.multiple ? needed : Wide(plan.multiple)) * base;
        break;
    }
    case PlanKind::Custom:
        multiple = Wide(plan.multiples.at(static_cast<std::size_t>(step - 1))) * base;
        break;
    }
    if (multiple > kMostPlanMultiple)
        return {0, StepProblem::TooLarge};
    return {static_cast<std::int64_t>(multiple), StepProblem::None};
}

std::string PeriodName(const std::vector<PlanInput>& inputs, std::size_t index)
{
    const bool named = index < inputs.size() && !inputs[index].period.empty();
    return "第 " + (named ? inputs[index].period : std::to_string(index + 1)) + " 期";
}

} // namespace qinglan::betting::detail
