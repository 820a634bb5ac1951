#pragma once

#include "backtest/Backtest.h"

#include <QChartView>
#include <QString>
#include <optional>
#include <vector>

class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace qinglan::app {

// A betting plan's balance over the report's periods, beside the same periods at multiple 1 with
// the same starting capital; the period where the plan went bust, if it did.
struct PlanLines
{
    std::vector<double> atOne; // 元, one per period
    std::vector<double> plan;
    std::optional<int> bustAt;
};

// The running profit of a back-test, one point per period, oldest at the left. Hovering near a
// point tells its period, bets and profit.
class ProfitChart : public QChartView
{
    Q_OBJECT

public:
    explicit ProfitChart(QWidget* parent = nullptr);

    void showReport(const backtest::BacktestReport& report);
    // The plan's lines instead of the running profit, or (nothing) the running profit again. Only
    // the lines' points change: the report's chart stays.
    void showPlan(const std::optional<PlanLines>& lines);
    void clear();
    bool showsPlan() const { return m_plan.has_value(); }
    // The bust mark: the period's index and its label; none without a bust.
    std::optional<int> bustIndex() const { return m_plan ? m_plan->bustAt : std::nullopt; }
    QString bustLabel() const;
    int pointCount() const { return static_cast<int>(m_points.size()); }
    // What hovering the point of a period (0 = oldest) shows; empty out of range.
    QString pointText(int index) const;
    // Where that point lies in the viewport.
    QPoint pointPosition(int index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Point
    {
        QString period;
        long long bets = 0;
        bool tested = false;
        double profit = 0;
    };
    double shownValue(int index) const;
    void setMoneyRange(double lowest, double highest);

    // The tip for the pointer at pos (in the viewport), shown or hidden; whether one is shown.
    bool showTipAt(QPoint pos);

    std::vector<Point> m_points;
    double m_lowest = 0, m_highest = 0; // of the running profit
    std::optional<PlanLines> m_plan;
    QValueAxis* m_money = nullptr;
    QLineSeries* m_profit = nullptr;
    QLineSeries* m_zero = nullptr;
    QLineSeries* m_atOne = nullptr;
    QLineSeries* m_planLine = nullptr;
    QScatterSeries* m_bust = nullptr;
};

} // namespace qinglan::app
