/*
 * Turns back-test results into display and export text. MoneyText, Percent and Fixed format
 * numbers. OutcomeText, KillersText and PeriodLine render one period. SummaryText and
 * FilterTableText render the whole run, and CsvText writes one row per period. FilterTableText
 * builds its rows with FilterTableRow, so the tab-separated text and any table that uses that
 * function show the same cells.
 */
#include "Backtest.h"

#include <cmath>
#include <cstdio>

namespace qinglan::backtest {

namespace {

std::string Fixed(double value, int decimals)
{
    char text[64];
    // %.*f rounds to the given number of decimals, so Fixed(2.456, 1) gives "2.5".
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Percent(double share)
{
    // share is a fraction, so 0.1234 becomes "12.34%".
    return Fixed(share * 100, 2) + "%";
}

std::string Joined(const std::vector<std::string>& names, std::string_view separator)
{
    std::string text;
    for (const auto& name : names) {
        // The separator goes only between names: an empty list gives "", and a single name gives
        // just that name.
        if (!text.empty())
            text += separator;
        text += name;
    }
    return text;
}

} // namespace

std::string MoneyText(double value)
{
    // Values under half a cent print as "0". Without this check, -0.004 would format as "-0.00"
    // and be stripped to "-0".
    if (std::fabs(value) < 0.005)
        return "0";
    std::string text = Fixed(value, 2);
    // Fixed always leaves a '.', so stripping stops there and never touches integer zeros. For
    // example, "12.50" becomes "12.5" and "10.00" becomes "10".
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

std::string_view OutcomeText(PeriodOutcome outcome)
{
    switch (outcome) {
    case PeriodOutcome::Hit:
        return "中";
    case PeriodOutcome::Miss:
        return "挂";
    case PeriodOutcome::Skipped:
        return "跳过";
    case PeriodOutcome::Stopped:
        return "中断";
    }
    // Reached only for a value outside the four outcomes; it gives empty text.
    return {};
}

std::string KillersText(const BacktestPeriod& period)
{
    // A stopped period shows its stop message in the killers column instead of filter names.
    return period.outcome == PeriodOutcome::Stopped ? period.message : Joined(period.killers, "、");
}

std::string PeriodLine(const BacktestPeriod& period)
{
    std::string line = period.period + " " + period.draw + " ";
    switch (period.outcome) {
    case PeriodOutcome::Skipped:
        // Skipped and stopped periods carry no bet count or killers.
        return line + std::string(OutcomeText(period.outcome));
    case PeriodOutcome::Stopped:
        return line + std::string(OutcomeText(period.outcome)) + "：" + period.message;
    case PeriodOutcome::Hit:
    case PeriodOutcome::Miss:
        break;
    }
    line += std::to_string(period.bets) + "注 " + std::string(OutcomeText(period.outcome));
    // These are the filters that killed the winning number (误杀).
    if (!period.killers.empty())
        line += " 误杀：" + KillersText(period);
    return line;
}

std::string SummaryText(const BacktestSummary& s)
{
    std::string text = "回测 " + std::to_string(s.tested) + " 期（要求 " + std::to_string(s.requested) + " 期，跳过 " +
                       std::to_string(s.skipped) + " 期，中断 " + std::to_string(s.stopped) + " 期）\n";
    text += "中 " + std::to_string(s.hits) + " 期，中奖率 " + Percent(s.hitRate) + "，最长连中 " +
            std::to_string(s.longestHitRun) + " 期，最长连挂 " + std::to_string(s.longestMissRun) + " 期\n";
    text += "平均每期 " + Fixed(s.meanBets, 1) + " 注，投入 " + MoneyText(s.totalCost) + " 元，返奖 " +
            MoneyText(s.totalReturn) + " 元，盈亏 " + MoneyText(s.profit) + " 元，最大回撤 " +
            MoneyText(s.largestDrawdown) + " 元\n";
    return text;
}

std::string FilterTableText(const std::vector<FilterTally>& filters)
{
    std::string text = "过滤\t误杀期数\t误杀率\t平均杀号\n";
    for (const auto& f : filters) {
        const auto cells = FilterTableRow(f);
        text += cells[0] + "\t" + cells[1] + "\t" + cells[2] + "\t" + cells[3] + "\n";
    }
    return text;
}

std::array<std::string, 4> FilterTableRow(const FilterTally& f)
{
    // The cells are: the name, the winner-kill count, the share as a percent, and the mean killed
    // to one decimal.
    return {f.name, std::to_string(f.winnerKills), Percent(f.share), Fixed(f.meanKilled, 1)};
}

std::string CsvText(const BacktestReport& report)
{
    std::string text = "period,draw,bets,hit,killers\n";
    for (const auto& p : report.periods) {
        // Only Hit writes 1; Miss, Skipped and Stopped all write 0.
        text += p.period + "," + p.draw + "," + std::to_string(p.bets) + "," +
                (p.outcome == PeriodOutcome::Hit ? "1" : "0") + "," + Joined(p.killers, ";") + "\n";
    }
    return text;
}

} // namespace qinglan::backtest
