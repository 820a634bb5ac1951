#pragma once

#include "betting/BettingPlan.h"
#include "model/Result.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qinglan::app {

// The "倍投" controls of the back-test window as plain values: the kind, its one number or list
// (the multiple of 固定, k of 翻倍, P of 利润率, the multiples of 自定义), 限倍, 止损 and the
// starting capital as typed.
struct PlanChoice
{
    using Values = std::array<std::string, std::size(betting::kPlanKindNames)>;

    bool on = false;
    betting::PlanKind kind = betting::PlanKind::ProfitRate;
    // The number of each kind, in kPlanKindNames' order: each kind keeps its own while another is
    // chosen.
    Values values = {"3", "2", "10", "1,2,4,8,16"};
    std::int64_t maxMultiple = 0; // 0 = none
    int stopAfter = 0;            // 0 = none
    std::string capital;          // 元; empty or 0 = none
    bool operator==(const PlanChoice&) const = default;

    // The number of the kind chosen.
    std::string& value() { return values[static_cast<std::size_t>(kind)]; }
    const std::string& value() const { return values[static_cast<std::size_t>(kind)]; }
};

// The plan the choice describes; nothing when it is off. The error says what is wrong in the
// plan's own words (a bad list, a rate out of range, a capital that is no amount). Its base
// multiple is 1: the window sets the back-test's 倍数.
Result<std::optional<betting::BettingPlan>> PlanFromChoice(const PlanChoice& choice);

// The choice that gives the plan again (an opened result's plan in the controls), the other kinds'
// numbers as typed when they were kept (empty: the default).
PlanChoice ChoiceFromPlan(const std::optional<betting::BettingPlan>& plan,
                          const PlanChoice::Values& typed = {});

// The label of the plan's one number as its kind reads it ("利润率 %："), and an example of it.
QString PlanValueLabel(betting::PlanKind kind);
QString PlanValueExample(betting::PlanKind kind);

} // namespace qinglan::app
