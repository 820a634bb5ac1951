#pragma once

#include "betting/BettingPlan.h"
#include "model/Result.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace qinglan::app {

// The "倍投" controls of the back-test window as plain values: the kind, its one number or list
// (the multiple of 固定, k of 翻倍, P of 利润率, the multiples of 自定义), 限倍, 止损 and the
// starting capital as typed.
struct PlanChoice
{
    bool on = false;
    betting::PlanKind kind = betting::PlanKind::ProfitRate;
    std::string value = "10";
    std::int64_t maxMultiple = 0; // 0 = none
    int stopAfter = 0;            // 0 = none
    std::string capital;          // 元; empty or 0 = none
    bool operator==(const PlanChoice&) const = default;
};

// The plan the choice describes; nothing when it is off. The error says what is wrong in the
// plan's own words (a bad list, a rate out of range, a capital that is no amount).
Result<std::optional<betting::BettingPlan>> PlanFromChoice(const PlanChoice& choice);

// The choice that gives the plan again (an opened result's plan in the controls).
PlanChoice ChoiceFromPlan(const std::optional<betting::BettingPlan>& plan);

// The label of the plan's one number as its kind reads it ("利润率 %："), and an example of it.
QString PlanValueLabel(betting::PlanKind kind);
QString PlanValueExample(betting::PlanKind kind);

} // namespace qinglan::app
