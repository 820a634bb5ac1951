#pragma once

#include "draws/TrendChart.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <vector>

namespace qinglan::app {

// What the trend chart shows: how many of the newest draws, which positions, digits or their
// classes (大小, 单双, 012路).
struct TrendChartChoice
{
    int rows = 100;      // 1 - kMostTrendRows
    int position = -1;   // 0 = 万 … 4 = 个; -1 for all five
    bool shapes = false; // the 形态 tab
    bool operator==(const TrendChartChoice&) const = default;
};

// The kinds of column a choice shows, in the order of each position's columns.
std::vector<TrendKind> TrendKindsFor(bool shapes);

// The trend chart as a table: the draws oldest first, then the statistics rows (出现次数, 平均遗漏,
// 最大遗漏, 最大连出, 当前遗漏); columns 期号, 开奖号, then for each shown position the columns of
// each table (a lane: one position of one table), and with one position shown, the 和值, 跨度 and
// 组态 of its group of three (前三 or 后三). It keeps the tables only; every text is made when asked
// for, so that thousands of rows cost no more than their numbers.
class TrendChartModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role
    {
        // int: the cell's omission, 0 on the drawn column, -1 on a row without a draw and in
        // 期号/开奖号. On a statistics row the figure (a double for 平均遗漏).
        OmissionRole = Qt::UserRole + 1,
        // bool: the cell is the drawn column of its lane (the disc).
        MarkRole,
        // bool: the column has not come since the oldest stored draw, so the omission is a floor.
        CountsFromOldestRole,
        // bool: the row is one of the statistics rows.
        StatisticsRole,
        // int: the position (0 = 万 … 4 = 个) of a cell's column, -1 for 期号 and 开奖号.
        PositionRole,
        // int: the lane of a cell's column, -1 for 期号, 开奖号 and the group's columns.
        LaneRole,
        // int: the shown position group of a column (0, 1, … from the left), -1 for 期号 and 开奖号;
        // groups alternate their colours.
        GroupRole,
        // QString, on the horizontal header: the group's name ("万位", "后三"), empty for 期号 and 开奖号.
        GroupNameRole,
        // bool: the column holds a figure of the group of three (和值, 跨度, 组态), not a lane.
        GroupFigureRole,
    };
    static constexpr int kFixedColumns = 2; // 期号, 开奖号
    static constexpr int kStatisticsRows = 5;

    explicit TrendChartModel(QObject* parent = nullptr);

    // position: 0 - 4 for one position, -1 for all five. The tables share their rows.
    void setTables(std::vector<TrendTable> tables, int position);
    // The same tables for other positions.
    void setPosition(int position);
    int position() const { return m_position; }
    void clear();
    // With omissions off, the cells other than the drawn one show no text (their figures stay
    // under OmissionRole).
    void setShowOmissions(bool show);
    bool showOmissions() const { return m_showOmissions; }

    const std::vector<TrendTable>& tables() const { return m_tables; }
    int drawRows() const;
    bool isStatisticsRow(int row) const { return row >= drawRows(); }
    int laneCount() const { return static_cast<int>(m_lanes.size()); }
    // The model column of the drawn cell of a lane in a draw row, -1 on a row without a draw.
    int markedColumn(int row, int lane) const;
    // The group of a lane, for its colour.
    int laneGroup(int lane) const { return m_lanes[static_cast<std::size_t>(lane)].group; }
    // Whether a model column holds a figure of the group of three (和值, 跨度, 组态).
    bool isGroupFigureColumn(int column) const;
    // The widest texts the lane and group cells can show, one per kind of figure: the largest
    // omission, the largest one counted from the oldest draw ("39+"), every figure under the rows,
    // the group's figures. A view makes its cells wide enough for each.
    QStringList widestTexts() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Column
    {
        int lane;   // -1 for a figure of the group of three
        int column; // within the lane's table, or 0 和值, 1 跨度, 2 组态
    };
    struct Lane
    {
        int position;
        int table;
        int firstColumn; // model column
        int group;
    };
    QString cellText(int row, const Column& column) const;
    QString statisticsText(int statistic, const Column& column) const;
    QString hoverText(int row, int modelColumn) const;
    QString groupText(int row, int figure) const;
    void layOutLanes();

    std::vector<TrendTable> m_tables;
    std::vector<Lane> m_lanes;
    std::vector<Column> m_columns; // from kFixedColumns on
    std::vector<QString> m_columnNames;
    int m_position = -1;
    TrendGroup m_group;    // with one position shown
    int m_groupColour = 0; // the colour group of the group's columns
    bool m_showOmissions = true;
};

// "万位" … "个位".
QString TrendPositionName(int position);
// The statistics rows' names, top to bottom.
QString TrendStatisticsName(int statistic);

} // namespace qinglan::app
