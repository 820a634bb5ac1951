#pragma once

// The betting-plan options that backtest and plan-table share.

#include "betting/BettingPlan.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace qinglan::tool {

struct PlanOptions
{
    std::optional<betting::BettingPlan> plan; // --plan
    std::int64_t maxMultiple = 0;             // --max-multiple
    int stopAfter = 0;                        // --stop-after
    std::optional<betting::Fen> capital;      // --capital, in 元
    bool capsGiven = false;                   // any of the three above
};

// True when option is one of --plan, --max-multiple, --stop-after, --capital (withCapital) and its
// value read; a bad value writes the BadUsage line and sets failed.
bool ReadPlanOption(const std::string& option, const std::string& value, PlanOptions& options,
                    bool withCapital, std::ostream& err, bool& failed);
bool IsPlanOption(const std::string& option, bool withCapital);

// The plan with its caps, or the BadUsage line (and nothing) when it cannot run.
std::optional<betting::BettingPlan> CheckedPlan(const PlanOptions& options, std::ostream& err);

} // namespace qinglan::tool
