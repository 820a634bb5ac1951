#pragma once

// The betting-plan options that backtest and plan-table share.

#include "betting/BettingPlan.h"

#include <charconv>
#include <iosfwd>
#include <optional>
#include <string>

namespace qinglan::tool {

// A whole number and nothing else around it.
template <class Number> bool WholeNumber(const std::string& text, Number& out)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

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

// The plan with its caps over the starting multiple (the back-test's --multiple), or the BadUsage
// line (and nothing) when it cannot run.
std::optional<betting::BettingPlan> CheckedPlan(const PlanOptions& options, std::int64_t baseMultiple,
                                                std::ostream& err);

} // namespace qinglan::tool
