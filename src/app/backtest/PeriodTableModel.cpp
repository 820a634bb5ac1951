/*
 * Serves the back-test's periods to a table view, one row per entry of the report's periods, with
 * each cell worked out in data() from the shared report and, through a borrowed PlanView pointer,
 * from the same row of the run at the back-test's 倍数 and of the plan's run. setReport swaps the
 * report and the view under a model reset. planChanged only signals that the plan's columns need
 * redrawing, since nothing is cached. Row indices into the report, into atOne and into the plan's
 * periods are taken as the same period, and a row past the end of either run shows blank cells for
 * that run.
 */
#include "PeriodTableModel.h"

#include "shell/AppServices.h"

#include <QColor>

namespace qinglan::app {

namespace {

// Foreground colours of the 结果 column for a hit, a miss and anything else; the miss colour also
// marks the plan balance of the period where the plan went bust.
const QColor kHitColour(0, 140, 0);
const QColor kMissColour(210, 0, 0);
const QColor kQuietColour(120, 100, 60);

} // namespace

void PeriodTableModel::setReport(std::shared_ptr<const backtest::BacktestReport> report, const PlanView* view)
{
    // The reset makes attached views drop every row and ask rowCount again, so the report and the
    // view are both replaced inside it.
    beginResetModel();
    m_report = std::move(report);
    m_view = view;
    endResetModel();
}

void PeriodTableModel::planChanged()
{
    // Only MultipleColumn through PlanBalanceColumn, which sit next to each other in Column, are
    // redrawn; with no rows, index(0, …) would be invalid, hence the guard.
    if (rowCount() > 0)
        emit dataChanged(index(0, MultipleColumn), index(rowCount() - 1, PlanBalanceColumn));
}

int PeriodTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_report ? 0 : static_cast<int>(m_report->periods.size());
}

int PeriodTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PeriodTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char* const titles[] = {"期号", "开奖号", "注数",       "结果", "误杀的过滤",
                                         "投入", "返奖",   "倍投前余额", "倍数", "计划余额"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromUtf8(titles[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant PeriodTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_report || index.row() >= rowCount())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    const auto& period = m_report->periods[row];
    // Either run may be missing or shorter than the report; a null pointer here leaves that run's
    // columns blank for this row.
    const betting::PlanPeriod* one =
        m_view != nullptr && row < m_view->atOne.periods.size() ? &m_view->atOne.periods[row] : nullptr;
    const betting::PlanPeriod* planned =
        m_view != nullptr && m_view->plan && row < m_view->plan->periods.size() ? &m_view->plan->periods[row]
                                                                                : nullptr;
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case PeriodColumn:
            return Q(period.period);
        case DrawColumn:
            return Q(period.draw);
        case BetsColumn:
            return period.tested() ? QVariant(period.bets) : QVariant(QString());
        case OutcomeColumn:
            return Q(backtest::OutcomeText(period.outcome));
        case KillersColumn:
            return Q(backtest::KillersText(period));
        case CostColumn:
            // Cost and return are blank for untested periods, while the balance carries on through
            // them.
            return one != nullptr && period.tested() ? Q(betting::YuanText(one->spent)) : QString();
        case ReturnColumn:
            return one != nullptr && period.tested() ? Q(betting::YuanText(one->returned)) : QString();
        case BalanceColumn:
            return one != nullptr ? Q(betting::YuanText(one->balance)) : QString();
        case MultipleColumn:
            return planned != nullptr && planned->multiple > 0
                       ? QVariant(static_cast<qlonglong>(planned->multiple))
                       : QVariant(QString());
        case PlanBalanceColumn:
            return planned != nullptr ? Q(betting::YuanText(planned->balance)) : QString();
        default:
            return {};
        }
    }
    if (role == Qt::ForegroundRole && index.column() == OutcomeColumn) {
        if (period.outcome == backtest::PeriodOutcome::Hit)
            return kHitColour;
        if (period.outcome == backtest::PeriodOutcome::Miss)
            return kMissColour;
        return kQuietColour;
    }
    // The period the plan went bust.
    if (role == Qt::ForegroundRole && index.column() == PlanBalanceColumn && m_view != nullptr &&
        m_view->plan && m_view->plan->summary.bustAt == index.row())
        return kMissColour;
    if (role == Qt::TextAlignmentRole && (index.column() == BetsColumn || index.column() == OutcomeColumn))
        return QVariant::fromValue(Qt::AlignCenter);
    if (role == Qt::TextAlignmentRole && index.column() >= CostColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

} // namespace qinglan::app
