/*
 * Paints the TrendChartModel directly on a scroll area's viewport instead of using a Qt item view.
 * relayout measures the model's texts into one shared cell width and stores the column edges in
 * m_columnX. paintChart then draws a Frame (area, horizontal offset, vertical offset) in three
 * layers: the scrolled draw rows, a header pinned to the top, and the statistics footer pinned to
 * the bottom. The same painting serves the screen, renderShown and renderAll. Hit-testing in
 * indexAt and cellRect follows the same geometry, and the mouse events use it for tooltips and
 * cellHovered; static text layouts are cached across rows.
 */
#include "TrendChartView.h"

#include "TrendChartModel.h"

#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStaticText>
#include <QToolTip>
#include <algorithm>

namespace qinglan::app {
namespace {

// Each pair is indexed by a group's parity, so neighbouring position groups alternate between two
// backgrounds and two mark colours.
const QColor kGroupBack[2] = {QColor(255, 249, 238), QColor(238, 245, 252)};
const QColor kGroupMark[2] = {QColor(214, 48, 49), QColor(28, 98, 196)};
const QColor kHeadBack(250, 234, 196);
const QColor kFootBack(255, 243, 214);
const QColor kFixedBack(252, 252, 252);
const QColor kGridColour(222, 214, 196);
const QColor kOmissionColour(160, 160, 160);
const QColor kTextColour(40, 40, 40);
const QColor kStatisticsColour(120, 60, 0);

constexpr int kVisibleRowsHint = 24;
constexpr int kChartPixelSize = 12;
// Room beside the widest figure: enough to part neighbours, little enough that three-character
// figures ("9.0", "12+") keep the five positions within a 1280-pixel screen.
constexpr int kCellPadding = 3;
// The text cache is emptied in one step once it reaches this many layouts, which bounds its memory
// without tracking use.
constexpr qsizetype kMostCachedTexts = 4096;

} // namespace

TrendChartView::TrendChartView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("trendChart"));
    setAccessibleName(QStringLiteral("走势图表"));
    setFocusPolicy(Qt::StrongFocus);
    // Mouse tracking delivers MouseMove events without a button held, which hover() needs to
    // follow the pointer.
    viewport()->setMouseTracking(true);
    // paintChart fills the whole area with white first, so Qt need not clear the viewport before
    // each paint.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // A compact face, so that the five positions' fifty columns fit across a 1280-pixel screen.
    QFont compact = font();
    compact.setPixelSize(kChartPixelSize);
    setFont(compact);
    verticalScrollBar()->setObjectName(QStringLiteral("trendChartRowsScroll"));
    relayout();
}

void TrendChartView::setModel(TrendChartModel* model)
{
    // Old connections are dropped before the new model is wired, so a replaced model no longer
    // repaints or resets this view.
    if (m_model)
        m_model->disconnect(this);
    m_model = model;
    if (m_model) {
        connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
            // The hovered index is dropped on reset, so the next hover over any cell shows its tip
            // again.
            m_hovered = QPersistentModelIndex();
            relayout();
        });
        // Data changes keep the layout and only repaint; only a reset re-measures the columns.
        connect(m_model, &QAbstractItemModel::dataChanged, viewport(), qOverload<>(&QWidget::update));
    }
    relayout();
}

void TrendChartView::setShowLines(bool show)
{
    if (show == m_showLines)
        return;
    m_showLines = show;
    viewport()->update();
}

int TrendChartView::footerHeight() const
{
    // The footer holds one row per statistic, each as tall as a draw row.
    return TrendChartModel::kStatisticsRows * m_rowHeight;
}

void TrendChartView::relayout()
{
    const QFontMetrics metrics(font());
    // Four pixels are added beyond the font height, so the row height follows the font.
    m_rowHeight = metrics.height() + 4;
    m_columnX.clear();
    int x = 0;
    // m_columnX holds columns + 1 edges; column c spans from m_columnX[c] up to, but not
    // including, m_columnX[c + 1].
    m_columnX.push_back(x);
    const int columns = m_model ? m_model->columnCount() : 0;
    // One width for every lane cell: a disc, two digits with room, and every figure the chart can
    // show in it at the chart's face ("29.0", "39+", "组六"), the heads' names too.
    const int digitWidth = std::max({22, m_rowHeight, metrics.horizontalAdvance(QStringLiteral("88")) + 6});
    // Every lane and group cell shares this single width, so it grows to the widest header name
    // and the widest model text, each with kCellPadding beside it.
    int cellWidth = digitWidth;
    if (m_model) {
        for (int column = TrendChartModel::kFixedColumns; column < columns; ++column)
            cellWidth = std::max(
                cellWidth, metrics.horizontalAdvance(m_model->headerData(column, Qt::Horizontal).toString()) +
                               kCellPadding);
        for (const QString& text : m_model->widestTexts())
            cellWidth = std::max(cellWidth, metrics.horizontalAdvance(text) + kCellPadding);
    }
    const int periodWidth = std::max(metrics.horizontalAdvance(QStringLiteral("888888888")),
                                     metrics.horizontalAdvance(QStringLiteral("平均遗漏"))) +
                            8;
    const int numberWidth = std::max(metrics.horizontalAdvance(QStringLiteral("88888")),
                                     metrics.horizontalAdvance(QStringLiteral("开奖号"))) +
                            8;
    // The widest chart it shows: the five positions' ten digits, each cell as wide as a 平均遗漏 of
    // four figures ("15.8"), as a hundred rows of real draws have.
    const int typicalWidth =
        std::max(digitWidth, metrics.horizontalAdvance(QStringLiteral("88.8")) + kCellPadding);
    // The size hint never asks for less than a typical five-position digit chart. A one-position
    // or shapes chart therefore doesn't shrink the window, while a wider layout is used as
    // measured.
    m_fullWidth = std::max(periodWidth + numberWidth + (columns - TrendChartModel::kFixedColumns) * cellWidth,
                           periodWidth + numberWidth + kTrendPositions * 10 * typicalWidth);
    // A chart narrower than the view (one position, the shapes) widens its cells into the room.
    m_laidOutWidth = viewport()->width();
    const int cells = columns - TrendChartModel::kFixedColumns;
    if (cells > 0) {
        // Spare room is spread over the cells. The width is capped at kWidestCell (or at the
        // measured width, if that is larger) and never falls below the measured width. For
        // example, 40-pixel cells given 120 pixels of room each stay at most kWidestCell wide.
        const int room = (m_laidOutWidth - periodWidth - numberWidth) / cells;
        cellWidth = std::max(cellWidth, std::min(room, std::max(kWidestCell, cellWidth)));
    }
    for (int column = 0; column < columns; ++column) {
        // Column 0 is 期号, column 1 is 开奖号, and every later column takes the shared cell width.
        x += column == 0 ? periodWidth : column == 1 ? numberWidth : cellWidth;
        m_columnX.push_back(x);
    }
    updateScrollBars();
    updateGeometry();
    viewport()->update();
}

int TrendChartView::bodyHeight(const QSize& area) const
{
    return std::max(0, area.height() - headerHeight() - footerHeight());
}

void TrendChartView::updateScrollBars()
{
    const int rows = m_model ? m_model->drawRows() : 0;
    const int body = bodyHeight(viewport()->size());
    verticalScrollBar()->setSingleStep(m_rowHeight);
    // A page keeps one row of overlap, and the step never drops below a single row when the body
    // is shorter than that.
    verticalScrollBar()->setPageStep(std::max(m_rowHeight, body - m_rowHeight));
    // The range is in pixels, and only draw rows scroll; the header and footer stay fixed.
    verticalScrollBar()->setRange(0, std::max(0, rows * m_rowHeight - body));
    horizontalScrollBar()->setSingleStep(m_rowHeight);
    horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
    horizontalScrollBar()->setRange(0, std::max(0, chartWidth() - viewport()->width()));
}

void TrendChartView::scrollToNewest()
{
    // The scroll bars are refreshed first, so the maximum includes rows that have just been added.
    updateScrollBars();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

QSize TrendChartView::sizeHint() const
{
    const int frame = 2 * frameWidth();
    return {m_fullWidth + frame + verticalScrollBar()->sizeHint().width(),
            headerHeight() + footerHeight() + kVisibleRowsHint * m_rowHeight + frame};
}

QSize TrendChartView::minimumSizeHint() const
{
    // The heads, a few rows and the statistics; the columns scroll sideways in a narrow window.
    const int frame = 2 * frameWidth();
    // The width is capped at 320 pixels plus the frame and scroll bar, so a narrow window scrolls
    // sideways instead of refusing to shrink.
    return {std::min(chartWidth(), 320) + frame + verticalScrollBar()->sizeHint().width(),
            headerHeight() + footerHeight() + 4 * m_rowHeight + frame};
}

TrendChartView::Frame TrendChartView::shownFrame() const
{
    return {viewport()->size(), horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

int TrendChartView::columnLeft(int column, int left) const
{
    // Subtracting the frame's horizontal offset turns a chart x into a viewport x.
    return m_columnX[static_cast<std::size_t>(column)] - left;
}

int TrendChartView::columnLeft(int column) const
{
    return columnLeft(column, horizontalScrollBar()->value());
}

int TrendChartView::columnAt(int x) const
{
    return columnAt(x, horizontalScrollBar()->value());
}

int TrendChartView::columnAt(int x, int left) const
{
    const int chartX = x + left;
    // Points left of the chart or past its last edge give -1; so does a layout with no columns,
    // which has fewer than two edges.
    if (m_columnX.size() < 2 || chartX < 0 || chartX >= m_columnX.back())
        return -1;
    // upper_bound finds the first edge beyond the point, so the column is the one before it. For
    // example, with edges 0, 90, 130, 156, x = 100 gives 130 at index 2, so column 1.
    const auto next = std::upper_bound(m_columnX.begin(), m_columnX.end(), chartX);
    return static_cast<int>(next - m_columnX.begin()) - 1;
}

QRect TrendChartView::cellRect(int row, int column) const
{
    if (!m_model || row < 0 || row >= m_model->rowCount() || column < 0 || column >= m_model->columnCount())
        return {};
    const int x = columnLeft(column);
    const int width =
        m_columnX[static_cast<std::size_t>(column) + 1] - m_columnX[static_cast<std::size_t>(column)];
    const QSize area = viewport()->size();
    if (m_model->isStatisticsRow(row)) {
        // Statistics rows are placed from the bottom of the viewport, unaffected by vertical
        // scrolling.
        const int y = area.height() - footerHeight() + (row - m_model->drawRows()) * m_rowHeight;
        return {x, y, width, m_rowHeight};
    }
    const int y = headerHeight() + row * m_rowHeight - verticalScrollBar()->value();
    const QRect cell(x, y, width, m_rowHeight);
    const QRect body(0, headerHeight(), area.width(), bodyHeight(area));
    // A draw row scrolled out of the body gives an empty rect, so a tooltip is never tied to a
    // cell hidden under the header or footer.
    return body.intersects(cell) ? cell : QRect();
}

QModelIndex TrendChartView::indexAt(const QPoint& point) const
{
    if (!m_model || m_model->rowCount() == 0)
        return {};
    const int column = columnAt(point.x());
    if (column < 0)
        return {};
    const QSize area = viewport()->size();
    const int footerTop = area.height() - footerHeight();
    // The footer is tested first because it is pinned over the bottom of the body.
    if (point.y() >= footerTop) {
        const int statistic = (point.y() - footerTop) / m_rowHeight;
        if (statistic >= TrendChartModel::kStatisticsRows)
            return {};
        return m_model->index(m_model->drawRows() + statistic, column);
    }
    if (point.y() < headerHeight())
        return {};
    const int row = (point.y() - headerHeight() + verticalScrollBar()->value()) / m_rowHeight;
    // This rejects the empty space below the last draw when the rows don't fill the body.
    if (row >= m_model->drawRows())
        return {};
    return m_model->index(row, column);
}

std::pair<int, int> TrendChartView::shownDrawRows() const
{
    return drawRowsIn(shownFrame());
}

std::pair<int, int> TrendChartView::drawRowsIn(const Frame& frame) const
{
    // The pair {0, -1} is an empty range, which callers detect with last < first.
    if (!m_model || m_model->drawRows() == 0)
        return {0, -1};
    const int offset = frame.top;
    const int body = bodyHeight(frame.area);
    const int first = offset / m_rowHeight;
    // For example, an offset of 250, 20-pixel rows and a 400-pixel body give rows 12 to (250 +
    // 399) / 20 = 32, clamped to the last draw.
    const int last = std::min(m_model->drawRows() - 1, (offset + std::max(0, body - 1)) / m_rowHeight);
    return {first, last};
}

QImage TrendChartView::renderShown() const
{
    const qreal ratio = devicePixelRatioF();
    // The image is sized in device pixels and tagged with the ratio, so it matches the screen's
    // sharpness.
    QImage image(viewport()->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintChart(painter, shownFrame());
    return image;
}

QSize TrendChartView::allImageSize() const
{
    const int rows = m_model ? m_model->drawRows() : 0;
    return {chartWidth(), titleHeight() + headerHeight() + rows * m_rowHeight + footerHeight()};
}

QImage TrendChartView::renderAll(const QString& title) const
{
    const QSize size = allImageSize();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A chart too large to allocate gives a null image, which is returned before anything paints
    // into it.
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(kTextColour);
    painter.drawText(QRect(6, 0, size.width() - 12, titleHeight()), Qt::AlignLeft | Qt::AlignVCenter, title);
    // Everything below the title band is shifted down, so paintChart can draw from y = 0 as it
    // does on screen.
    painter.translate(0, titleHeight());
    // One frame as tall as every row, scrolled nowhere.
    paintChart(painter, {QSize(size.width(), size.height() - titleHeight()), 0, 0});
    return image;
}

void TrendChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    paintChart(painter, shownFrame());
}

void TrendChartView::paintChart(QPainter& painter, const Frame& frame) const
{
    painter.fillRect(QRect(QPoint(), frame.area), Qt::white);
    painter.setFont(font());
    if (!m_model || m_model->rowCount() == 0)
        return;
    // Rows are painted first; the header and footer, each clipped to its own band, then cover the
    // edges.
    paintRows(painter, frame);
    paintHeader(painter, frame);
    paintFooter(painter, frame);
}

void TrendChartView::paintHeader(QPainter& painter, const Frame& frame) const
{
    const QSize area = frame.area;
    const auto leftOf = [&](int column) { return columnLeft(column, frame.left); };
    const int columns = m_model->columnCount();
    painter.save();
    painter.setClipRect(QRect(0, 0, area.width(), headerHeight()));
    painter.fillRect(QRect(0, 0, area.width(), headerHeight()), kHeadBack);
    painter.setPen(kTextColour);
    for (int column = 0; column < columns; ++column) {
        const int x = leftOf(column);
        const int width =
            m_columnX[static_cast<std::size_t>(column) + 1] - m_columnX[static_cast<std::size_t>(column)];
        // Columns wholly outside the area are skipped, so a wide chart costs only what is seen.
        if (x + width < 0 || x > area.width())
            continue;
        const QString name = m_model->headerData(column, Qt::Horizontal).toString();
        // Fixed columns' names fill both header rows; other columns put their names in the second
        // row, under their group's span.
        if (column < TrendChartModel::kFixedColumns) {
            painter.drawText(QRect(x, 0, width, headerHeight()), Qt::AlignCenter, name);
        } else {
            painter.drawText(QRect(x, m_rowHeight, width, m_rowHeight), Qt::AlignCenter, name);
        }
        painter.setPen(kGridColour);
        // The fixed columns' grid line runs the full header height; other lines stop at the span
        // row.
        painter.drawLine(x + width - 1, column < TrendChartModel::kFixedColumns ? 0 : m_rowHeight,
                         x + width - 1, headerHeight());
        painter.setPen(kTextColour);
    }
    // The group names over their columns, one span a group.
    int column = TrendChartModel::kFixedColumns;
    while (column < columns) {
        const int group = m_model->headerData(column, Qt::Horizontal, TrendChartModel::GroupRole).toInt();
        int end = column + 1;
        // A span runs over consecutive columns with the same GroupRole. Group figure columns carry
        // their own colour group, so they form a span separate from their position.
        while (end < columns &&
               m_model->headerData(end, Qt::Horizontal, TrendChartModel::GroupRole).toInt() == group)
            ++end;
        const QRect span(leftOf(column), 0,
                         m_columnX[static_cast<std::size_t>(end)] -
                             m_columnX[static_cast<std::size_t>(column)],
                         m_rowHeight);
        painter.setPen(kGroupMark[group % 2]);
        QFont bold = painter.font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.drawText(
            span, Qt::AlignCenter,
            m_model->headerData(column, Qt::Horizontal, TrendChartModel::GroupNameRole).toString());
        // The bold face is set back before the next column's lines and names.
        painter.setFont(font());
        painter.setPen(kGridColour);
        painter.drawLine(span.right(), 0, span.right(), m_rowHeight);
        painter.drawLine(span.left(), m_rowHeight, span.right(), m_rowHeight);
        column = end;
    }
    painter.setPen(kGridColour);
    painter.drawLine(0, headerHeight() - 1, area.width(), headerHeight() - 1);
    painter.restore();
}

void TrendChartView::paintRows(QPainter& painter, const Frame& frame) const
{
    const QSize area = frame.area;
    const auto leftOf = [&](int column) { return columnLeft(column, frame.left); };
    const auto columnUnder = [&](int x) { return columnAt(x, frame.left); };
    const auto [first, last] = drawRowsIn(frame);
    if (last < first)
        return;
    const int columns = m_model->columnCount();
    const QRect body(0, headerHeight(), area.width(), bodyHeight(area));
    painter.save();
    painter.setClipRect(body);
    painter.fillRect(body, Qt::white);
    // columnAt gives -1 past the chart's right end, so a chart narrower than the view draws up to
    // its last column.
    const int firstColumn = std::max(0, columnUnder(0));
    int lastColumn = columnUnder(area.width() - 1);
    if (lastColumn < 0)
        lastColumn = columns - 1;
    const int offset = frame.top;
    const auto rowTop = [&](int row) { return headerHeight() + row * m_rowHeight - offset; };

    // Backgrounds of the groups and the fixed columns, the grid, the texts.
    for (int column = firstColumn; column <= lastColumn; ++column) {
        const int x = leftOf(column);
        const int width =
            m_columnX[static_cast<std::size_t>(column) + 1] - m_columnX[static_cast<std::size_t>(column)];
        const int group = m_model->headerData(column, Qt::Horizontal, TrendChartModel::GroupRole).toInt();
        // The group's background fills the whole body height, including the space below the last
        // draw.
        painter.fillRect(QRect(x, body.top(), width, body.height()),
                         group < 0 ? kFixedBack : kGroupBack[group % 2]);
        painter.setPen(kGridColour);
        painter.drawLine(x + width - 1, body.top(), x + width - 1, body.bottom());
    }
    for (int row = first; row <= last; ++row) {
        const int y = rowTop(row);
        painter.setPen(kGridColour);
        painter.drawLine(0, y + m_rowHeight - 1, area.width(), y + m_rowHeight - 1);
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const QModelIndex index = m_model->index(row, column);
            if (column >= TrendChartModel::kFixedColumns && index.data(TrendChartModel::MarkRole).toBool())
                continue; // painted with the discs, over the lines
            const QString text = index.data().toString();
            if (text.isEmpty())
                continue;
            const int x = leftOf(column);
            const int width =
                m_columnX[static_cast<std::size_t>(column) + 1] - m_columnX[static_cast<std::size_t>(column)];
            // Period, number and the group's figures in black; omissions in grey.
            painter.setPen(column < TrendChartModel::kFixedColumns || m_model->isGroupFigureColumn(column)
                               ? kTextColour
                               : kOmissionColour);
            drawCentred(painter, QRect(x, y, width, m_rowHeight), text);
        }
    }

    painter.setRenderHint(QPainter::Antialiasing);
    const auto centre = [&](int row, int column) {
        const int x = leftOf(column);
        const int width =
            m_columnX[static_cast<std::size_t>(column) + 1] - m_columnX[static_cast<std::size_t>(column)];
        return QPointF(x + width / 2.0, rowTop(row) + m_rowHeight / 2.0);
    };
    if (m_showLines) {
        // One row beyond each edge, so that a line leaves the view where it goes on.
        const int from = std::max(0, first - 1);
        const int to = std::min(m_model->drawRows() - 1, last + 1);
        for (int lane = 0; lane < m_model->laneCount(); ++lane) {
            QPen pen(kGroupMark[m_model->laneGroup(lane) % 2], 1.5);
            painter.setPen(pen);
            QPointF previous;
            bool have = false;
            for (int row = from; row <= to; ++row) {
                // markedColumn gives -1 on a row without a draw, which breaks the line instead of
                // bridging the gap.
                const int column = m_model->markedColumn(row, lane);
                if (column < 0) {
                    have = false; // a row without a draw breaks the line
                    continue;
                }
                const QPointF point = centre(row, column);
                if (have)
                    painter.drawLine(previous, point);
                previous = point;
                have = true;
            }
        }
    }
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    const QFontMetricsF boldMetrics(bold);
    // The disc fits the smaller of the row height and the first lane column's width (columns 2 to
    // 3 in m_columnX), less three pixels, so neighbouring discs keep a gap.
    const qreal radius =
        (std::min(m_rowHeight, m_columnX.size() > 3 ? m_columnX[3] - m_columnX[2] : m_rowHeight) - 3) / 2.0;
    for (int row = first; row <= last; ++row) {
        for (int lane = 0; lane < m_model->laneCount(); ++lane) {
            const int column = m_model->markedColumn(row, lane);
            // Marked cells outside the visible columns are skipped; vertical clipping is left to
            // the body clip.
            if (column < firstColumn || column > lastColumn)
                continue;
            const QPointF at = centre(row, column);
            const QString text = m_model->index(row, column).data().toString();
            // A disc for a digit, a pill as wide as a class name ("0路") for the others.
            const qreal halfWidth = std::max(radius, boldMetrics.horizontalAdvance(text) / 2 + 3);
            const QRectF mark(at.x() - halfWidth, at.y() - radius, 2 * halfWidth, 2 * radius);
            painter.setPen(Qt::NoPen);
            painter.setBrush(kGroupMark[m_model->laneGroup(lane) % 2]);
            painter.drawRoundedRect(mark, radius, radius);
            painter.setPen(Qt::white);
            // The text box is widened four pixels on each side, so a pill's text is not cut at the
            // rounded ends.
            painter.drawText(mark.adjusted(-4, 0, 4, 0), Qt::AlignCenter, text);
        }
    }
    painter.restore();
}

void TrendChartView::drawCentred(QPainter& painter, const QRect& cell, const QString& text) const
{
    // The same few hundred figures come back on every row: laid out once, drawn from the layout.
    if (m_texts.size() >= kMostCachedTexts)
        m_texts.clear();
    auto found = m_texts.find(text);
    if (found == m_texts.end()) {
        QStaticText laidOut(text);
        laidOut.setTextFormat(Qt::PlainText);
        // Layouts are prepared with the widget's font, which is why changeEvent empties the cache
        // when the font changes.
        laidOut.prepare(QTransform(), font());
        found = m_texts.insert(text, laidOut);
    }
    const QSizeF size = found->size();
    if (size.width() > cell.width() - 2) {
        // The cells are laid out as wide as every figure; should one still not fit, it keeps the
        // chart's face and is cut to its cell rather than spill into the next.
        painter.save();
        painter.setClipRect(cell, Qt::IntersectClip);
        painter.drawText(cell, Qt::AlignCenter, text);
        painter.restore();
        return;
    }
    // The stored size centres the layout in the cell without measuring the text again.
    painter.drawStaticText(
        QPointF(cell.x() + (cell.width() - size.width()) / 2, cell.y() + (cell.height() - size.height()) / 2),
        *found);
}

void TrendChartView::paintFooter(QPainter& painter, const Frame& frame) const
{
    const QSize area = frame.area;
    const auto leftOf = [&](int column) { return columnLeft(column, frame.left); };
    const auto columnUnder = [&](int x) { return columnAt(x, frame.left); };
    // The footer's top is measured from the bottom of the area, the same placement cellRect and
    // indexAt use.
    const int top = area.height() - footerHeight();
    const int columns = m_model->columnCount();
    const int drawRows = m_model->drawRows();
    painter.save();
    painter.setClipRect(QRect(0, top, area.width(), footerHeight()));
    painter.fillRect(QRect(0, top, area.width(), footerHeight()), kFootBack);
    painter.setPen(kGridColour);
    painter.drawLine(0, top, area.width(), top);
    const int firstColumn = std::max(0, columnUnder(0));
    int lastColumn = columnUnder(area.width() - 1);
    if (lastColumn < 0)
        lastColumn = columns - 1;
    for (int statistic = 0; statistic < TrendChartModel::kStatisticsRows; ++statistic) {
        const int y = top + statistic * m_rowHeight;
        const int row = drawRows + statistic;
        painter.setPen(kStatisticsColour);
        // The name spans 期号 and 开奖号.
        painter.drawText(QRect(leftOf(0), y, m_columnX[2], m_rowHeight), Qt::AlignCenter,
                         m_model->index(row, 0).data().toString());
        // Lane and group columns start at kFixedColumns, because the fixed columns were filled by
        // the name above.
        for (int column = std::max(firstColumn, int(TrendChartModel::kFixedColumns)); column <= lastColumn;
             ++column) {
            const int x = leftOf(column);
            const int width =
                m_columnX[static_cast<std::size_t>(column) + 1] - m_columnX[static_cast<std::size_t>(column)];
            drawCentred(painter, QRect(x, y, width, m_rowHeight),
                        m_model->index(row, column).data().toString());
        }
        painter.setPen(kGridColour);
        painter.drawLine(0, y + m_rowHeight - 1, area.width(), y + m_rowHeight - 1);
    }
    // Dividers start at column 1's right edge, leaving out the line between 期号 and 开奖号 under the
    // spanning name.
    for (int column = std::max(firstColumn, 1); column <= lastColumn; ++column) {
        const int x = leftOf(column) + m_columnX[static_cast<std::size_t>(column) + 1] -
                      m_columnX[static_cast<std::size_t>(column)] - 1;
        painter.drawLine(x, top, x, top + footerHeight());
    }
    painter.restore();
}

void TrendChartView::resizeEvent(QResizeEvent* event)
{
    // The newest row stays in view when the window grows or shrinks at the bottom.
    const bool atBottom = verticalScrollBar()->value() == verticalScrollBar()->maximum();
    QAbstractScrollArea::resizeEvent(event);
    // Only a change of width alters the cell widths; a change of height just needs new scroll
    // ranges.
    if (viewport()->width() != m_laidOutWidth)
        relayout(); // the cells widen or narrow with the view
    else
        updateScrollBars();
    if (atBottom)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void TrendChartView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Cached layouts were prepared with the old font and would draw at the wrong size.
        m_texts.clear();
        relayout();
    }
}

void TrendChartView::scrollContentsBy(int, int)
{
    // Every paint reads the scroll bars' values, so a plain repaint is enough and no pixels are
    // moved.
    viewport()->update();
}

void TrendChartView::hover(const QPoint& point)
{
    const QModelIndex index = indexAt(point);
    // Moving inside the same cell does nothing, so the tip and the signal change only from cell to
    // cell.
    if (index == QModelIndex(m_hovered))
        return;
    m_hovered = index;
    const QString text = index.isValid() ? index.data(Qt::ToolTipRole).toString() : QString();
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(viewport()->mapToGlobal(point), text, viewport(),
                           cellRect(index.row(), index.column()));
    // An empty text tells listeners the pointer is over no cell, or over one without a tip.
    emit cellHovered(text);
}

bool TrendChartView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        hover(static_cast<QMouseEvent*>(event)->position().toPoint());
        break;
    case QEvent::Leave:
        m_hovered = QPersistentModelIndex();
        QToolTip::hideText();
        emit cellHovered(QString());
        break;
    case QEvent::ToolTip: {
        // The tip follows the pointer from cell to cell; a resting pointer gets it again.
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid())
            QToolTip::showText(help->globalPos(), index.data(Qt::ToolTipRole).toString(), viewport(),
                               cellRect(index.row(), index.column()));
        // The event is consumed, so the base class shows no tooltip of its own.
        return true;
    }
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace qinglan::app
