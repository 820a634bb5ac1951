#include "PlanOptions.h"
#include "ToolCommands.h"
#include "betting/BettingPlan.h"

#include <charconv>
#include <ostream>

namespace qinglan::tool {

int RunPlanTable(const Args& args, std::ostream& out, std::ostream& err)
{
    betting::PlanTableRequest request;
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
        if (option != "--bets" && option != "--cost" && option != "--prize" && option != "--steps" &&
            option != "--multiple" && !IsPlanOption(option, false))
            return BadUsage(err, "plan-table does not know '" + option + "'");
        if (i + 1 >= args.size())
            return BadUsage(err, option + " needs a value");
        const std::string& value = args[++i];
        bool failed = false;
        if (ReadPlanOption(option, value, planOptions, false, err, failed)) {
            if (failed)
                return kExitBadUsage;
        } else if (option == "--bets") {
            if (!WholeNumber(value, request.bets))
                return BadUsage(err, "--bets takes a whole number, got '" + value + "'");
        } else if (option == "--multiple") {
            if (!WholeNumber(value, multiple))
                return BadUsage(err, "--multiple takes a whole number, got '" + value + "'");
        } else if (option == "--steps") {
            if (!WholeNumber(value, request.steps))
                return BadUsage(err, "--steps takes a whole number, got '" + value + "'");
        } else {
            const auto fen = betting::FenFromText(value);
            if (!fen)
                return BadUsage(err,
                                option + " takes a sum in 元 with at most two decimals, got '" + value + "'");
            (option == "--cost" ? request.costPerBet : request.prize) = *fen;
            prizeGiven = prizeGiven || option == "--prize";
        }
    }
    if (!planOptions.plan)
        return BadUsage(err, "plan-table needs --plan, e.g. 利润率:20");
    if (!prizeGiven)
        return BadUsage(err, "plan-table needs --prize P");
    const auto plan = CheckedPlan(planOptions, multiple, err);
    if (!plan)
        return kExitBadUsage;
    request.plan = *plan;
    const auto table = betting::BuildPlanTable(request);
    if (!table.ok()) {
        // A rate the prize can never reach is the plan's own failure; anything else was a bad number.
        if (table.error().message == betting::kMessageRateUnreachable) {
            err << table.error().message << '\n';
            return kExitFailed;
        }
        return BadUsage(err, "--" + table.error().message);
    }
    out << betting::PlanTableText(*table, csv);
    return kExitOk;
}

} // namespace qinglan::tool
