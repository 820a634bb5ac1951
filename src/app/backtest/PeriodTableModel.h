#pragma once

#include "backtest/Backtest.h"
#include "betting/BettingPlan.h"

#include <QAbstractTableModel>
#include <memory>
#include <optional>

namespace qinglan::app {

// What a betting plan makes of a report: the periods at multiple 1, their run before any plan (at
// the back-test's 倍数) and, with a plan on, the plan's run. The window keeps it; the table and the chart
// read it.
struct PlanView
{
    std::vector<betting::PlanInput> inputs;
    betting::PlanRun atOne; // FlatPlan of the back-test's 倍数
    std::optional<betting::PlanRun> plan;
};

// The tested periods as the table shows them: one row a period, oldest first. The cells are worked
// out as they are shown, so a change of the plan redraws the table without rebuilding it.
class PeriodTableModel : public QAbstractTableModel
{
public:
    enum Column
    {
        PeriodColumn,
        DrawColumn,
        BetsColumn,
        OutcomeColumn,
        KillersColumn,
        CostColumn,
        ReturnColumn,
        BalanceColumn,
        MultipleColumn,
        PlanBalanceColumn,
        ColumnCount
    };

    using QAbstractTableModel::QAbstractTableModel;

    // The view outlives the report it is given with: the window holds both.
    void setReport(std::shared_ptr<const backtest::BacktestReport> report, const PlanView* view);
    // The plan's columns changed.
    void planChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::shared_ptr<const backtest::BacktestReport> m_report;
    const PlanView* m_view = nullptr;
};

} // namespace qinglan::app
