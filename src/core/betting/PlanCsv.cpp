/*
 * Formats a run for output. PlanPeriodText gives one period's plan columns as a short text.
 * PlanCsvText copies the back-test's CSV line by line, adding the flat run's money to each line
 * and, when a plan run is given, that run's multiple and balance.
 */
#include "BettingPlan.h"
#include "backtest/Backtest.h"

namespace qinglan::betting {

std::string PlanPeriodText(const PlanPeriod& period)
{
    return "×" + std::to_string(period.multiple) + " 余额 " + YuanText(period.balance);
}

std::string PlanCsvText(const backtest::BacktestReport& report, const PlanRun& flat, const PlanRun* plan)
{
    // The five columns come from the back-test's own writer, so they stay what they always were.
    const std::string five = backtest::CsvText(report);
    std::string text;
    text.reserve(five.size() * 2);
    // Row 0 is the header. Each later row r is matched to periods[r - 1] of both runs, and at
    // throws std::out_of_range when the CSV has more data rows than a run has periods.
    std::size_t row = 0, start = 0;
    while (start < five.size()) {
        const std::size_t end = five.find('\n', start);
        text.append(five, start, end - start);
        if (row == 0) {
            text += ",cost,return,balance";
            if (plan)
                text += ",multiple,plan_balance";
        } else {
            const std::size_t i = row - 1;
            const PlanPeriod& one = flat.periods.at(i);
            text += "," + YuanText(one.spent) + "," + YuanText(one.returned) + "," + YuanText(one.balance);
            if (plan) {
                const PlanPeriod& planned = plan->periods.at(i);
                text += "," + std::to_string(planned.multiple) + "," + YuanText(planned.balance);
            }
        }
        text += '\n';
        ++row;
        // A last line with no newline still gets one, and the loop ends there.
        start = end == std::string::npos ? five.size() : end + 1;
    }
    return text;
}

} // namespace qinglan::betting
