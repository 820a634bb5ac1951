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
    Wide multiple = plan.multiple;
    switch (plan.kind) {
    case PlanKind::Fixed:
        break;
    case PlanKind::Doubling:
        if (step > 1)
            multiple = Wide(previous) * plan.factor;
        break;
    case PlanKind::ProfitRate: {
        // A hit at multiple m pays m·prize against spent + m·cost; it makes P % when
        // m·(100·prize − (100+P)·cost) ≥ (100+P)·spent.
        const Wide rate = 100 + plan.profitPercent;
        const Wide margin = 100 * Wide(prize) - rate * cost;
        if (margin <= 0)
            return {0, StepProblem::Unreachable};
        const Wide needed = (rate * spent + margin - 1) / margin;
        multiple = needed > multiple ? needed : multiple;
        break;
    }
    case PlanKind::Custom:
        multiple = plan.multiples.at(static_cast<std::size_t>(step - 1));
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
