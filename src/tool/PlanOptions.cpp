/*
 * Reads the betting-plan options one argument at a time into a PlanOptions. IsPlanOption tells a
 * caller which names belong here, and ReadPlanOption parses one value, reporting a bad value
 * through BadUsage or BadValue. CheckedPlan, called after all arguments are read, copies the caps
 * and the base multiple onto the parsed plan and runs CheckPlan on it.
 */
#include "PlanOptions.h"

#include "ToolCommands.h"

#include <charconv>
#include <ostream>

namespace qinglan::tool {

bool IsPlanOption(const std::string& option, bool withCapital)
{
    return option == "--plan" || option == "--max-multiple" || option == "--stop-after" ||
           (withCapital && option == "--capital");
}

bool ReadPlanOption(const std::string& option, const std::string& value, PlanOptions& options,
                    bool withCapital, std::ostream& err, bool& failed)
{
    if (!IsPlanOption(option, withCapital))
        return false;
    // failed is reset only for a name this function takes; for any other name it is left as the
    // caller set it.
    failed = false;
    if (option == "--plan") {
        auto plan = betting::ParsePlanText(value);
        if (!plan) {
            failed = true;
            BadUsage(err, "--plan：" + plan.error().message);
            return true;
        }
        options.plan = std::move(plan.value());
        return true;
    }
    // capsGiven is set as soon as a cap option is seen, even when its value is then refused.
    options.capsGiven = true;
    if (option == "--max-multiple") {
        if (!WholeNumber(value, options.maxMultiple) || options.maxMultiple < 1 ||
            options.maxMultiple > betting::kMostPlanMultiple) {
            failed = true;
            BadValue(err, option, "1 到 " + std::to_string(betting::kMostPlanMultiple) + " 的倍数", value);
        }
    } else if (option == "--stop-after") {
        // --stop-after has a lower bound of 1 and no upper bound here.
        if (!WholeNumber(value, options.stopAfter) || options.stopAfter < 1) {
            failed = true;
            BadValue(err, option, "不小于 1 的未中期数", value);
        }
    } else {
        options.capital = betting::FenFromText(value);
        if (!options.capital) {
            failed = true;
            BadValue(err, option, "以元计、至多两位小数的金额", value);
        }
    }
    return true;
}

// The caps are always copied over the plan's own fields, so a cap that was not given goes in as 0
// or as no capital.
std::optional<betting::BettingPlan> CheckedPlan(const PlanOptions& options, std::int64_t baseMultiple,
                                                std::ostream& err)
{
    // This message also appears when no cap option was given at all and only --plan is missing.
    if (!options.plan) {
        BadUsage(err, "--max-multiple、--stop-after 和 --capital 要与 --plan 同用");
        return std::nullopt;
    }
    betting::BettingPlan plan = *options.plan;
    plan.maxMultiple = options.maxMultiple;
    plan.stopAfter = options.stopAfter;
    plan.capital = options.capital;
    plan.baseMultiple = baseMultiple;
    if (const auto problem = betting::CheckPlan(plan)) {
        BadUsage(err, "--" + problem->field + "：" + problem->message);
        return std::nullopt;
    }
    return plan;
}

} // namespace qinglan::tool
