#include "Backtest.h"

#include <cmath>
#include <cstdio>

namespace qinglan::backtest {

namespace {

std::string Fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Percent(double share)
{
    return Fixed(share * 100, 2) + "%";
}

std::string Joined(const std::vector<std::string>& names, std::string_view separator)
{
    std::string text;
    for (const auto& name : names) {
        if (!text.empty())
            text += separator;
        text += name;
    }
    return text;
}

} // namespace

std::string MoneyText(double value)
{
    if (std::fabs(value) < 0.005)
        return "0";
    std::string text = Fixed(value, 2);
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

std::string PeriodLine(const BacktestPeriod& period)
{
    std::string line = period.period + " " + period.draw + " ";
    switch (period.outcome) {
    case PeriodOutcome::Skipped:
        return line + "跳过";
    case PeriodOutcome::Stopped:
        return line + "中断：" + period.message;
    case PeriodOutcome::Hit:
    case PeriodOutcome::Miss:
        break;
    }
    line += std::to_string(period.bets) + "注 " + (period.outcome == PeriodOutcome::Hit ? "中" : "挂");
    if (!period.killers.empty())
        line += " 误杀：" + Joined(period.killers, "、");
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
    for (const auto& f : filters)
        text += f.name + "\t" + std::to_string(f.winnerKills) + "\t" + Percent(f.share) + "\t" + Fixed(f.meanKilled, 1) + "\n";
    return text;
}

std::string CsvText(const BacktestReport& report)
{
    std::string text = "period,draw,bets,hit,killers\n";
    for (const auto& p : report.periods) {
        text += p.period + "," + p.draw + "," + std::to_string(p.bets) + "," +
                (p.outcome == PeriodOutcome::Hit ? "1" : "0") + "," + Joined(p.killers, ";") + "\n";
    }
    return text;
}

} // namespace qinglan::backtest
