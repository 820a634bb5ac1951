/*
 * Runs the plan-table command. It reads --bets, --cost, --prize, --steps and --multiple, plus the
 * plan options other than --capital, each with a value; --csv is the only flag. It requires --plan
 * and --prize, builds the plan with --multiple as its base multiple, and checks the request. The
 * table is printed as text or CSV, and a table cut short reports why on err.
 */
#include "PlanOptions.h"
#include "ToolCommands.h"
#include "betting/BettingPlan.h"

#include <charconv>
#include <ostream>

namespace qinglan::tool {

int RunPlanTable(const Args& args, std::ostream& out, std::ostream& err)
{
    betting::PlanTableRequest request;
    // Steps default to 10, and the base multiple defaults to 1 unless overridden.
    request.steps = 10;
    PlanOptions planOptions;
    bool csv = false, prizeGiven = false;
    std::int64_t multiple = 1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--csv") {
            csv = true;
            continue;
        }
        // Every option except --csv takes a value, so an unknown name is refused before looking
        // for one.
        if (option != "--bets" && option != "--cost" && option != "--prize" && option != "--steps" &&
            option != "--multiple" && !IsPlanOption(option, false))
            return UnknownOption(err, "plan-table", option);
        if (i + 1 >= args.size())
            return MissingValue(err, option);
        const std::string& value = args[++i];
        bool failed = false;
        // withCapital is false, so --capital is already refused above as an unknown option.
        if (ReadPlanOption(option, value, planOptions, false, err, failed)) {
            if (failed)
                return kExitBadUsage;
        } else if (option == "--bets") {
            if (!WholeNumber(value, request.bets))
                return BadValue(err, option, "整数", value);
        } else if (option == "--multiple") {
            if (!WholeNumber(value, multiple))
                return BadValue(err, option, "整数", value);
        } else if (option == "--steps") {
            if (!WholeNumber(value, request.steps))
                return BadValue(err, option, "整数", value);
        } else {
            const auto fen = betting::FenFromText(value);
            if (!fen)
                return BadValue(err, option, "以元计、至多两位小数的金额", value);
            (option == "--cost" ? request.costPerBet : request.prize) = *fen;
            prizeGiven = prizeGiven || option == "--prize";
        }
    }
    if (!planOptions.plan)
        return BadUsage(err, "plan-table 缺少 --plan（倍投方式，如 利润率:20）");
    // --cost is optional; the request keeps its own default when it is not given.
    if (!prizeGiven)
        return BadUsage(err, "plan-table 缺少 --prize P（奖金）");
    const auto plan = CheckedPlan(planOptions, multiple, err);
    if (!plan)
        return kExitBadUsage;
    request.plan = *plan;
    if (const auto problem = betting::CheckPlanTable(request))
        return BadUsage(err, "--" + problem->field + "：" + problem->message);
    const auto table = betting::BuildPlanTable(request);
    if (!table.ok()) {
        // The figures were checked above: what is left is the plan's own failure, a rate the prize
        // can never reach.
        err << table.error().message << '\n';
        return kExitFailed;
    }
    // A table cut short says why on stderr too where its rows are read by a program; a table of no
    // step at all is a failure.
    const bool empty = table->steps.empty();
    // A text table with no steps prints nothing, while CSV output is written even when empty.
    if (!empty || csv)
        out << betting::PlanTableText(*table, csv);
    // The stop message goes to err only with --csv or an empty table. For example, a cut-short
    // text table carries no stop line on err.
    if (!table->stopMessage.empty() && (csv || empty))
        err << "qinglan-tool: " << table->stopMessage << '\n';
    return empty ? kExitFailed : kExitOk;
}

} // namespace qinglan::tool
