#pragma once

#include "backtest/Backtest.h"

#include <QChartView>
#include <QString>

#include <vector>

namespace qinglan::app {

// The running profit of a back-test, one point per period, oldest at the left. Hovering near a
// point tells its period, bets and profit.
class ProfitChart : public QChartView
{
    Q_OBJECT

public:
    explicit ProfitChart(QWidget* parent = nullptr);

    void showReport(const backtest::BacktestReport& report);
    void clear();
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
    // The tip for the pointer at pos (in the viewport), shown or hidden; whether one is shown.
    bool showTipAt(QPoint pos);

    std::vector<Point> m_points;
};

} // namespace qinglan::app
