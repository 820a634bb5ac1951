/*
 * Builds the trend chart's table model and the names it shows. TrendChartModel keeps only the
 * TrendTable objects it is given; layOutLanes turns the chosen position (or all five) and those
 * tables into lanes, one per position and table, and a flat column list that maps each model
 * column after 期号 and 开奖号 back to its lane and table column. With one position shown, three extra
 * columns carry the 和值, 跨度 and 组态 of its group of three. data, headerData and the tooltip text are
 * all computed from that mapping on each call, so setTables or setPosition must run layOutLanes
 * inside a model reset before any index is read.
 */
#include "TrendChartModel.h"

#include "shell/AppServices.h"

#include <algorithm>

namespace qinglan::app {

std::vector<TrendKind> TrendKindsFor(bool shapes)
{
    // The 形态 tab shows three kinds of column in this order; any other choice shows the digits
    // alone.
    if (shapes)
        return {TrendKind::BigSmall, TrendKind::OddEven, TrendKind::Road};
    return {TrendKind::Digit};
}

QString TrendPositionName(int position)
{
    // Out-of-range positions give an empty name rather than reading past the names table.
    if (position < 0 || position >= kTrendPositions)
        return QString();
    return Q(kTrendPositionNames[static_cast<std::size_t>(position)]) + QStringLiteral("位");
}

QString TrendStatisticsName(int statistic)
{
    // Indices inside the names table give its names; the index one past its end names the
    // current-omission row; anything else is empty.
    if (statistic >= 0 && statistic < static_cast<int>(kTrendStatisticsNames.size()))
        return Q(kTrendStatisticsNames[static_cast<std::size_t>(statistic)]);
    if (statistic == static_cast<int>(kTrendStatisticsNames.size()))
        return Q(kCurrentOmissionName);
    return QString();
}

TrendChartModel::TrendChartModel(QObject* parent) : QAbstractTableModel(parent) {}

void TrendChartModel::setTables(std::vector<TrendTable> tables, int position)
{
    // The reset brackets the layout, so views never see lanes that belong to the old tables.
    beginResetModel();
    m_tables = std::move(tables);
    // Any position outside 0 to kTrendPositions - 1 is taken as -1, that is, all five positions.
    m_position = position >= 0 && position < kTrendPositions ? position : -1;
    layOutLanes();
    endResetModel();
}

void TrendChartModel::setPosition(int position)
{
    beginResetModel();
    // Keeps the tables and lays the same columns out for other positions; the same clamping to -1
    // as setTables applies.
    m_position = position >= 0 && position < kTrendPositions ? position : -1;
    layOutLanes();
    endResetModel();
}

void TrendChartModel::layOutLanes()
{
    // Rebuilds every mapping from scratch. m_lanes, m_columns and m_columnNames stay
    // index-aligned, with m_columns[i] and m_columnNames[i] describing model column kFixedColumns
    // + i.
    m_lanes.clear();
    m_columns.clear();
    m_columnNames.clear();
    std::vector<int> positions;
    if (m_position >= 0)
        positions.push_back(m_position);
    else
        for (int p = 0; p < kTrendPositions; ++p)
            positions.push_back(p);
    // A group is one shown position. Every table's lane for that position shares the group number,
    // which the view uses to alternate the colours.
    int group = 0;
    for (const int p : positions) {
        for (int t = 0; t < static_cast<int>(m_tables.size()); ++t) {
            const TrendTable& table = m_tables[static_cast<std::size_t>(t)];
            const int lane = static_cast<int>(m_lanes.size());
            // firstColumn is the model column of the lane's first cell. For example, with all five
            // positions and one ten-column digit table, position 3's lane starts at 2 + 3 × 10 =
            // 32.
            m_lanes.push_back({p, t, kFixedColumns + static_cast<int>(m_columns.size()), group});
            const auto names = TrendColumnNames(table.kind);
            for (int c = 0; c < table.columns; ++c) {
                m_columns.push_back({lane, c});
                // A column the kind has no name for is labelled with its index, so names and
                // columns never fall out of step.
                m_columnNames.push_back(c < static_cast<int>(names.size())
                                            ? Q(names[static_cast<std::size_t>(c)])
                                            : QString::number(c));
            }
        }
        ++group;
    }
    // One position leaves room for the figures of its group of three, as the field's charts show them.
    if (m_position >= 0 && !m_tables.empty()) {
        m_group = TrendGroupOf(m_position);
        // After the loop, group equals the number of shown positions, which is 1 here. The group's
        // figure columns therefore take the other colour from the position's group 0.
        m_groupColour = group;
        for (int figure = 0; figure < static_cast<int>(kTrendGroupColumnNames.size()); ++figure) {
            // A lane of -1 marks a group figure column; its column field is the figure (0 和值, 1
            // 跨度, 2 组态).
            m_columns.push_back({-1, figure});
            m_columnNames.push_back(Q(kTrendGroupColumnNames[static_cast<std::size_t>(figure)]));
        }
    }
}

bool TrendChartModel::isGroupFigureColumn(int column) const
{
    // columnCount() is 0 without tables, so this also guards the m_columns lookup when nothing is
    // laid out.
    return column >= kFixedColumns && column < columnCount() &&
           m_columns[static_cast<std::size_t>(column - kFixedColumns)].lane < 0;
}

QStringList TrendChartModel::widestTexts() const
{
    QStringList texts;
    for (const Lane& lane : m_lanes) {
        const TrendTable& table = m_tables[static_cast<std::size_t>(lane.table)];
        // Omissions counted from the oldest draw are kept apart because they print with a trailing
        // '+'. The -1 start means that kind is added only when some such omission is above 0.
        std::int32_t largest = 0;
        std::int32_t largestFromOldest = -1;
        for (int row = 0; row < static_cast<int>(table.rows.size()); ++row) {
            for (int column = 0; column < table.columns; ++column) {
                const std::int32_t omission = table.omission(row, lane.position, column);
                if (table.countsFromOldest(row, lane.position, column))
                    largestFromOldest = std::max(largestFromOldest, omission);
                else
                    largest = std::max(largest, omission);
            }
        }
        // One text per lane for its largest plain omission, so the view sizes its cells to the
        // widest figure actually present rather than a guess.
        texts << QString::number(largest);
        if (largestFromOldest > 0)
            texts << QString::number(largestFromOldest) + QLatin1Char('+');
        for (int column = 0; column < table.columns; ++column)
            for (int statistic = 0; statistic < kStatisticsRows; ++statistic)
                texts << Q(TrendStatisticText(table.columnStatistics(lane.position, column), statistic));
    }
    if (m_position >= 0 && !m_tables.empty()) {
        // The widest 和值 of three digits (9 + 9 + 9), standing in for every sum and span the group
        // columns can show.
        texts << QStringLiteral("27");
        for (const TrendForm form : {TrendForm::Leopard, TrendForm::Pair, TrendForm::Distinct})
            texts << Q(TrendFormName(form));
    }
    // Lanes over the same table kind give many equal texts; only one copy of each is needed for
    // measuring.
    texts.removeDuplicates();
    return texts;
}

QString TrendChartModel::groupText(int row, int figure) const
{
    // Every table shares the same rows, so the front table's draw number is read. This is only
    // reached when group columns exist, which requires at least one table.
    const TrendGroupFigures figures =
        TrendGroupFiguresOf(m_tables.front().rows[static_cast<std::size_t>(row)].number, m_group);
    // A row whose number gives no form shows nothing in any of the three figure columns.
    if (figures.form == TrendForm::None)
        return QString();
    switch (figure) {
    case 0:
        return QString::number(figures.sum);
    case 1:
        return QString::number(figures.span);
    default:
        return Q(TrendFormName(figures.form));
    }
}

void TrendChartModel::clear()
{
    setTables({}, -1);
}

void TrendChartModel::setShowOmissions(bool show)
{
    // An unchanged setting emits nothing, so views don't repaint for no reason.
    if (show == m_showOmissions)
        return;
    m_showOmissions = show;
    // Only lane and group cells can change their text, and only DisplayRole changes. The rows and
    // columns stay the same, so a dataChanged is enough and no reset is needed.
    if (rowCount() > 0 && columnCount() > kFixedColumns)
        emit dataChanged(index(0, kFixedColumns), index(rowCount() - 1, columnCount() - 1),
                         {Qt::DisplayRole});
}

int TrendChartModel::drawRows() const
{
    // All tables hold the same rows, so the front table's count is the draw count.
    return m_tables.empty() ? 0 : static_cast<int>(m_tables.front().rows.size());
}

int TrendChartModel::markedColumn(int row, int lane) const
{
    if (lane < 0 || lane >= laneCount() || row < 0 || row >= drawRows())
        return -1;
    const Lane& l = m_lanes[static_cast<std::size_t>(lane)];
    // mark gives the drawn column within the lane's table, or a negative value on a row without a
    // draw.
    const int mark = m_tables[static_cast<std::size_t>(l.table)].mark(row, l.position);
    // This adds the lane's first model column; for example, firstColumn 32 and mark 7 give model
    // column 39.
    return mark < 0 ? -1 : l.firstColumn + mark;
}

int TrendChartModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || m_tables.empty())
        return 0;
    // The five statistics rows always follow the draws, so a table with no draws still has five
    // rows.
    return drawRows() + kStatisticsRows;
}

int TrendChartModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || m_tables.empty())
        return 0;
    return kFixedColumns + static_cast<int>(m_columns.size());
}

QString TrendChartModel::cellText(int row, const Column& column) const
{
    if (column.lane < 0)
        return groupText(row, column.column);
    const Lane& lane = m_lanes[static_cast<std::size_t>(column.lane)];
    const TrendTable& table = m_tables[static_cast<std::size_t>(lane.table)];
    const int omission = table.omission(row, lane.position, column.column);
    // kNoOmission cells (a row without a draw) stay blank, even with omissions shown.
    if (omission == TrendTable::kNoOmission)
        return QString();
    if (omission == 0)
        return m_columnNames[static_cast<std::size_t>(lane.firstColumn - kFixedColumns + column.column)];
    if (!m_showOmissions)
        return QString();
    QString text = QString::number(omission);
    // The '+' says the column has not come since the oldest stored draw, so the true omission may
    // be larger.
    if (table.countsFromOldest(row, lane.position, column.column))
        text += QLatin1Char('+');
    return text;
}

QString TrendChartModel::statisticsText(int statistic, const Column& column) const
{
    if (column.lane < 0)
        return QString(); // the group's figures have no statistics
    const Lane& lane = m_lanes[static_cast<std::size_t>(column.lane)];
    // The figure as the tool prints it, so that the chart and the tool read alike.
    return Q(TrendStatisticText(
        m_tables[static_cast<std::size_t>(lane.table)].columnStatistics(lane.position, column.column),
        statistic));
}

QString TrendChartModel::hoverText(int row, int modelColumn) const
{
    const QString dot = QStringLiteral(" · ");
    if (isStatisticsRow(row)) {
        // Statistics rows follow the draws, so the row minus drawRows() gives the statistic from 0
        // to kStatisticsRows - 1.
        const int statistic = row - drawRows();
        if (modelColumn < kFixedColumns)
            return TrendStatisticsName(statistic);
        const Column& column = m_columns[static_cast<std::size_t>(modelColumn - kFixedColumns)];
        if (column.lane < 0)
            return QString();
        const Lane& lane = m_lanes[static_cast<std::size_t>(column.lane)];
        return TrendStatisticsName(statistic) + dot + TrendPositionName(lane.position) + QLatin1Char(' ') +
               m_columnNames[static_cast<std::size_t>(modelColumn - kFixedColumns)] + dot +
               statisticsText(statistic, column);
    }
    // Every draw-row tip starts with the period, so tips read the same in every column.
    const TrendRow& drawRow = m_tables.front().rows[static_cast<std::size_t>(row)];
    const QString period = QStringLiteral("期号 ") + Q(drawRow.period);
    if (modelColumn < kFixedColumns)
        return period + dot + QStringLiteral("开奖号 ") + Q(drawRow.number);
    // A row without a draw gets no omission figure in any lane or group column.
    if (!drawRow.drawn)
        return period + dot + QStringLiteral("未开奖");
    const Column& column = m_columns[static_cast<std::size_t>(modelColumn - kFixedColumns)];
    if (column.lane < 0)
        return period + dot + Q(m_group.name) + QLatin1Char(' ') +
               m_columnNames[static_cast<std::size_t>(modelColumn - kFixedColumns)] + QLatin1Char(' ') +
               groupText(row, column.column);
    const Lane& lane = m_lanes[static_cast<std::size_t>(column.lane)];
    const TrendTable& table = m_tables[static_cast<std::size_t>(lane.table)];
    const int omission = table.omission(row, lane.position, column.column);
    QString text = period + dot + TrendPositionName(lane.position) + QLatin1Char(' ') +
                   m_columnNames[static_cast<std::size_t>(modelColumn - kFixedColumns)] + dot +
                   QStringLiteral("遗漏 ") + QString::number(omission);
    // Only one suffix is added: an omission of 0 is a drawn cell, and otherwise '+' when it counts
    // from the oldest draw.
    if (omission == 0)
        text += dot + QStringLiteral("本期开出");
    else if (table.countsFromOldest(row, lane.position, column.column))
        text += QStringLiteral("+（自最早一期起未出）");
    return text;
}

QVariant TrendChartModel::data(const QModelIndex& index, int role) const
{
    // Rows and columns outside the current layout return an empty value, which also covers a model
    // with no tables.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const int row = index.row();
    const int modelColumn = index.column();
    const bool statisticsRow = isStatisticsRow(row);
    // column is null for 期号 and 开奖号; every role below branches on that.
    const Column* column = modelColumn >= kFixedColumns
                               ? &m_columns[static_cast<std::size_t>(modelColumn - kFixedColumns)]
                               : nullptr;
    // Group figure columns are answered wholly here, because they have no lane to index m_lanes
    // with.
    if (column && column->lane < 0) {
        // A figure of the group of three: text, no omission, no mark.
        switch (role) {
        case Qt::DisplayRole:
            return statisticsRow ? QString() : groupText(row, column->column);
        case Qt::ToolTipRole:
            return hoverText(row, modelColumn);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        case OmissionRole:
        case PositionRole:
        case LaneRole:
            // These return -1, not an empty value, so that callers reading toInt() can tell "no
            // lane or position" from 0.
            return -1;
        case MarkRole:
        case CountsFromOldestRole:
            return false;
        case StatisticsRole:
            return statisticsRow;
        case GroupRole:
            // Both heads and cells carry the same colour group, so the view can colour bodies from
            // headerData.
            return m_groupColour;
        case GroupFigureRole:
            return true;
        }
        return {};
    }
    // Past the group branch, a non-null column always has a lane of 0 or more, so the lane lookup
    // is in range.
    const Lane* lane = column ? &m_lanes[static_cast<std::size_t>(column->lane)] : nullptr;

    switch (role) {
    case Qt::DisplayRole:
        if (statisticsRow) {
            if (!column)
                return modelColumn == 0 ? TrendStatisticsName(row - drawRows()) : QString();
            return statisticsText(row - drawRows(), *column);
        }
        if (!column) {
            const TrendRow& drawRow = m_tables.front().rows[static_cast<std::size_t>(row)];
            return Q(modelColumn == 0 ? drawRow.period : drawRow.number);
        }
        return cellText(row, *column);
    case Qt::ToolTipRole:
        return hoverText(row, modelColumn);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case OmissionRole: {
        if (!column)
            return -1;
        const TrendTable& table = m_tables[static_cast<std::size_t>(lane->table)];
        if (statisticsRow) {
            const TrendColumnStatistics& s = table.columnStatistics(lane->position, column->column);
            // The cases follow the statistics rows' order, top to bottom, the same order as
            // TrendStatisticsName.
            switch (row - drawRows()) {
            case 0:
                return s.appearances;
            case 1:
                // meanOmission is returned as its own type, which the header notes is a double,
                // while the other figures are ints.
                return s.meanOmission;
            case 2:
                return s.largestOmission;
            case 3:
                return s.longestRun;
            case 4:
                return s.currentOmission;
            }
            return {};
        }
        return table.omission(row, lane->position, column->column);
    }
    case MarkRole:
        // The drawn cell is the lane cell whose omission is 0; fixed columns and statistics rows
        // are never marked.
        return column && !statisticsRow &&
               m_tables[static_cast<std::size_t>(lane->table)].omission(row, lane->position,
                                                                        column->column) == 0;
    case CountsFromOldestRole:
        // This is true only for a positive omission, so the drawn cell never reports the '+'.
        return column && !statisticsRow &&
               m_tables[static_cast<std::size_t>(lane->table)].omission(row, lane->position, column->column) >
                   0 &&
               m_tables[static_cast<std::size_t>(lane->table)].countsFromOldest(row, lane->position,
                                                                                column->column);
    case StatisticsRole:
        return statisticsRow;
    case PositionRole:
        return lane ? lane->position : -1;
    case LaneRole:
        return column ? column->lane : -1;
    case GroupRole:
        return lane ? lane->group : -1;
    case GroupFigureRole:
        return false;
    }
    return {};
}

QVariant TrendChartModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole && section >= 0 && section < rowCount())
            return isStatisticsRow(section) ? TrendStatisticsName(section - drawRows())
                                            : QString::number(section + 1);
        return {};
    }
    if (section < 0 || section >= columnCount())
        return {};
    if (isGroupFigureColumn(section)) {
        switch (role) {
        case Qt::DisplayRole:
            // The figure's own name goes in the header's second row, and GroupNameRole gives the
            // group's name for the span above it.
            return m_columnNames[static_cast<std::size_t>(section - kFixedColumns)];
        case GroupNameRole:
            return Q(m_group.name);
        case GroupRole:
            return m_groupColour;
        case PositionRole:
        case LaneRole:
            return -1;
        case GroupFigureRole:
            return true;
        }
        return {};
    }
    // Past the group branch, any column from kFixedColumns on maps to a real lane.
    const Lane* lane = section >= kFixedColumns
                           ? &m_lanes[static_cast<std::size_t>(
                                 m_columns[static_cast<std::size_t>(section - kFixedColumns)].lane)]
                           : nullptr;
    switch (role) {
    case Qt::DisplayRole:
        if (!lane)
            return section == 0 ? QStringLiteral("期号") : QStringLiteral("开奖号");
        return m_columnNames[static_cast<std::size_t>(section - kFixedColumns)];
    case GroupNameRole:
        // A lane's group is named after its position ("万位"), so all tables of one position share
        // one caption.
        return lane ? TrendPositionName(lane->position) : QString();
    case GroupRole:
        return lane ? lane->group : -1;
    case PositionRole:
        return lane ? lane->position : -1;
    case LaneRole:
        return lane ? m_columns[static_cast<std::size_t>(section - kFixedColumns)].lane : -1;
    case GroupFigureRole:
        return false;
    }
    return {};
}

} // namespace qinglan::app
