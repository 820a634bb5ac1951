#pragma once

// The report of a back-test, built as the tested periods come: each period's line, the summary and
// how often each filter killed the winning number.

#include "Backtest.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qinglan::backtest::run {

// What a tested period's draw is at the chosen positions.
struct Winner
{
    bool possible = false; // false for a group-select 豹子, which no bet holds
    std::string text;      // as a bet writes it (group select: digits ascending)
    int number = 0;
    bool groupSix = false; // group select: three different digits
};

// Turns the tested periods into the report.
class ReportBuilder
{
public:
    ReportBuilder(const BacktestRequest& request, std::vector<std::string> filters)
        : m_request(request), m_names(std::move(filters)), m_winnerKills(m_names.size(), 0),
          m_killed(m_names.size(), 0)
    {
    }

    const std::vector<std::string>& names() const { return m_names; }
    bool empty() const { return m_report.periods.empty(); }

    void skipped(const HistoryDraw& draw) { m_report.periods.push_back(Start(draw, PeriodOutcome::Skipped)); }

    void stopped(const HistoryDraw& draw, std::string message)
    {
        BacktestPeriod period = Start(draw, PeriodOutcome::Stopped);
        period.message = std::move(message);
        m_report.periods.push_back(std::move(period));
    }

    // killers: a bit per filter in the order of names(); killed: each filter's first kills.
    void tested(const HistoryDraw& draw, const Winner& winner, long long bets, bool hit,
                std::uint32_t killers, const std::vector<long long>& killed)
    {
        BacktestPeriod period = Start(draw, hit ? PeriodOutcome::Hit : PeriodOutcome::Miss);
        period.bets = bets;
        for (std::size_t i = 0; i < m_names.size(); ++i) {
            if (killers >> i & 1U) {
                period.killers.push_back(m_names[i]);
                ++m_winnerKills[i];
            }
            m_killed[i] += killed[i];
        }
        if (hit) {
            const bool groupSix = m_request.kind == MakerKind::GroupSelect && winner.groupSix;
            period.winnings = (groupSix ? m_request.groupSixPrize : m_request.prize) * m_request.multiple;
        }
        period.cost = static_cast<double>(bets) * m_request.cost * m_request.multiple;
        m_report.periods.push_back(std::move(period));
    }

    // cutShort: the run was cancelled after the periods reported so far.
    BacktestReport finish(bool cutShort)
    {
        m_report.cutShort = cutShort;
        m_report.summary = SummarizePeriods(m_report.periods, m_request.periods);
        const auto& s = m_report.summary;
        for (std::size_t i = 0; i < m_names.size(); ++i) {
            FilterTally tally{m_names[i], m_winnerKills[i]};
            if (s.tested > 0) {
                tally.share = static_cast<double>(tally.winnerKills) / s.tested;
                tally.meanKilled = static_cast<double>(m_killed[i]) / s.tested;
            }
            m_report.filters.push_back(std::move(tally));
        }
        std::stable_sort(
            m_report.filters.begin(), m_report.filters.end(),
            [](const FilterTally& a, const FilterTally& b) { return a.winnerKills > b.winnerKills; });
        return std::move(m_report);
    }

private:
    static BacktestPeriod Start(const HistoryDraw& draw, PeriodOutcome outcome)
    {
        BacktestPeriod period;
        period.period = draw.period;
        period.draw = draw.number;
        period.outcome = outcome;
        return period;
    }

    const BacktestRequest& m_request;
    std::vector<std::string> m_names;
    std::vector<int> m_winnerKills;
    std::vector<long long> m_killed;
    BacktestReport m_report;
};

} // namespace qinglan::backtest::run
