/*
 * Converts between the back-test window's 倍投 controls, held as a PlanChoice, and a BettingPlan,
 * going both ways through the plan's own "kind:number" text so that the controls are checked by
 * the same parser as the tool's --plan option.
 */
#include "PlanChoice.h"

namespace qinglan::app {

Result<std::optional<betting::BettingPlan>> PlanFromChoice(const PlanChoice& choice)
{
    if (!choice.on)
        return std::optional<betting::BettingPlan>();
    // The kind and its number read as the tool reads "--plan 利润率:20".
    const std::string text =
        std::string(betting::kPlanKindNames[static_cast<int>(choice.kind)]) + ":" + choice.value();
    auto parsed = betting::ParsePlanText(text);
    if (!parsed.ok())
        return parsed.error();
    betting::BettingPlan plan = std::move(parsed).value();
    plan.maxMultiple = choice.maxMultiple;
    plan.stopAfter = choice.stopAfter;
    // Only plain spaces are trimmed from both ends; a capital of nothing but spaces means no
    // capital, and so does an amount of zero, since only a positive amount is set.
    std::string capital = choice.capital;
    while (!capital.empty() && capital.back() == ' ')
        capital.pop_back();
    while (!capital.empty() && capital.front() == ' ')
        capital.erase(capital.begin());
    if (!capital.empty()) {
        const auto fen = betting::FenFromText(capital);
        if (!fen)
            return Error{"起始资金应为金额（元，最多两位小数），而不是“" + capital + "”。"};
        if (*fen > 0)
            plan.capital = *fen;
    }
    // Checked after 限倍, 止损 and the capital are set, so a problem among those is reported too.
    if (const auto problem = betting::CheckPlan(plan))
        return *problem;
    return std::optional<betting::BettingPlan>(std::move(plan));
}

PlanChoice ChoiceFromPlan(const std::optional<betting::BettingPlan>& plan, const PlanChoice::Values& typed)
{
    PlanChoice choice;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        if (!typed[i].empty())
            choice.values[i] = typed[i];
    }
    if (!plan)
        return choice;
    choice.on = true;
    choice.kind = plan->kind;
    const std::string text = betting::PlanText(*plan);
    const auto colon = text.find(':');
    // The number is whatever follows the first colon of the plan's text, e.g. "利润率:20" gives "20";
    // a text without a colon is taken whole.
    choice.value() = colon == std::string::npos ? text : text.substr(colon + 1);
    choice.maxMultiple = plan->maxMultiple;
    choice.stopAfter = plan->stopAfter;
    if (plan->capital)
        choice.capital = betting::YuanText(*plan->capital);
    return choice;
}

QString PlanValueLabel(betting::PlanKind kind)
{
    switch (kind) {
    case betting::PlanKind::Fixed:
        return QStringLiteral("倍数：");
    case betting::PlanKind::Doubling:
        return QStringLiteral("翻倍倍率：");
    case betting::PlanKind::ProfitRate:
        return QStringLiteral("利润率 %：");
    case betting::PlanKind::Custom:
        return QStringLiteral("倍数表：");
    }
    return {};
}

QString PlanValueExample(betting::PlanKind kind)
{
    // A fresh PlanChoice holds the default numbers, so this is that kind's slot of the defaults.
    return QString::fromStdString(PlanChoice{}.values[static_cast<std::size_t>(kind)]);
}

} // namespace qinglan::app
