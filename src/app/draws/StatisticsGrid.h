#pragma once

#include "draws/DrawStatistics.h"

#include <QAbstractTableModel>
#include <QHeaderView>

#include <vector>

class QComboBox;

namespace qinglan::app {

// The statistics rows as a table: 期号, 开奖号, 统计号, 组选, 和值, 跨度, 012路, 大小, 奇偶, 边中 and the
// omission counts of the digits 0-9, with the grid's colours.
class StatisticsTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kDigitColumn = 10; // first omission column
    static constexpr int kColumns = 20;

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<StatisticsRow> rows);
    const std::vector<StatisticsRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Column widths in pixels.
    static int columnWidth(int column);

private:
    std::vector<StatisticsRow> m_rows;
};

// A column header of two rows: a column's title fills both, except the omission columns (from
// firstOmissionColumn to the last), which share one caption ("0-9遗漏统计") above their own digit.
class TwoRowHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit TwoRowHeader(QWidget* parent = nullptr, int firstOmissionColumn = StatisticsTableModel::kDigitColumn);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int m_firstOmissionColumn;
};

// The lists the omission columns are counted with: "遗漏统计期数" (1期 … 30期, 10期 chosen) and
// "遗漏统计方式" (开奖号, 统计号).
QComboBox* MakeOmissionWindowList();
QComboBox* MakeOmissionSourceList();

} // namespace qinglan::app
