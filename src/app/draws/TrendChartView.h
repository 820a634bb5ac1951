#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QModelIndex>
#include <QPointer>
#include <QStaticText>
#include <vector>

namespace qinglan::app {

class TrendChartModel;

// The trend chart painted in one widget: the two-line column heads on top and the statistics rows
// at the bottom stay where they are while the draw rows scroll between them. The drawn cell of a
// lane is a coloured disc with its digit or class, the other cells show their omission in grey,
// and with lines on, a polyline joins a lane's discs from row to row. Only the rows in view are
// painted, from the model's figures, whatever the number of rows. Every cell is as wide as the
// widest figure its columns can show, in the chart's one face; a chart narrower than the view
// widens its cells to use the room.
class TrendChartView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit TrendChartView(QWidget* parent = nullptr);

    void setModel(TrendChartModel* model);
    TrendChartModel* model() const { return m_model; }

    void setShowLines(bool show);
    bool showLines() const { return m_showLines; }

    // Where a model cell is drawn, in viewport coordinates; an empty rectangle for a draw row
    // scrolled out of the part between the heads and the statistics rows.
    QRect cellRect(int row, int column) const;
    // The cell under a viewport point; invalid over the heads or outside the chart.
    QModelIndex indexAt(const QPoint& point) const;
    // The first and last draw rows wholly or partly in view; {0, -1} for none.
    std::pair<int, int> shownDrawRows() const;

    // What the viewport shows, painted anew: the heads, the draw rows in view, the statistics rows.
    QImage renderShown() const;
    // The whole chart, every draw row, under a title line, as wide as all the columns.
    QImage renderAll(const QString& title) const;
    // The size in pixels renderAll would paint.
    QSize allImageSize() const;
    int titleHeight() const { return m_rowHeight + 8; }
    // Scrolls the newest row, the bottom one, into view.
    void scrollToNewest();

    int rowHeight() const { return m_rowHeight; }
    int headerHeight() const { return 2 * m_rowHeight; }
    int footerHeight() const;
    // The width all columns take.
    int chartWidth() const { return m_columnX.empty() ? 0 : m_columnX.back(); }
    // The widest a lane cell grows to fill the view.
    static constexpr int kWidestCell = 80;

    // As wide as the widest chart, five positions of ten digits, whatever the chart shows now.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The hover text of the cell under the pointer; empty when the pointer leaves the cells.
    void cellHovered(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // What one painting covers: its size and how far the chart is scrolled in it.
    struct Frame
    {
        QSize area;
        int left = 0; // chart x at the frame's left edge
        int top = 0;  // draw-row y at the top of the body
    };
    Frame shownFrame() const;
    void relayout();
    void updateScrollBars();
    void hover(const QPoint& point);
    void paintChart(QPainter& painter, const Frame& frame) const;
    void paintHeader(QPainter& painter, const Frame& frame) const;
    void paintRows(QPainter& painter, const Frame& frame) const;
    void paintFooter(QPainter& painter, const Frame& frame) const;
    void drawCentred(QPainter& painter, const QRect& cell, const QString& text) const;
    std::pair<int, int> drawRowsIn(const Frame& frame) const;
    int bodyHeight(const QSize& area) const;
    int columnLeft(int column, int left) const; // in frame coordinates
    int columnLeft(int column) const;           // in viewport coordinates
    int columnAt(int x, int left) const;        // -1 outside
    int columnAt(int x) const;

    QPointer<TrendChartModel> m_model;
    std::vector<int> m_columnX; // the left edge of each column in chart coordinates, then the right end
    int m_rowHeight = 20;
    int m_fullWidth = 0;
    int m_laidOutWidth = -1; // the viewport width the cells were widened for
    bool m_showLines = true;
    QPersistentModelIndex m_hovered;
    mutable QHash<QString, QStaticText> m_texts; // the cells' figures, laid out
};

} // namespace qinglan::app
