#include "ProfitChart.h"

#include "shell/AppServices.h"

#include <QChart>
#include <QHelpEvent>
#include <QLegend>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPen>
#include <QTextDocument>
#include <QToolTip>
#include <QValueAxis>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace qinglan::app {

namespace {

// How near a point the pointer must come for its tip, in pixels.
constexpr int kHoverRadiusPx = 10;

const QColor kProfitColour(254, 137, 0);
const QColor kZeroColour(150, 140, 120);

// About ten labelled ticks on whole periods, at 1, 2 or 5 times a power of ten.
qreal TickInterval(qreal count)
{
    const qreal rough = std::max<qreal>(1, count / 10);
    const qreal power = std::pow(10, std::floor(std::log10(rough)));
    for (const qreal step : {1, 2, 5}) {
        if (step * power >= rough)
            return step * power;
    }
    return 10 * power;
}

} // namespace

ProfitChart::ProfitChart(QWidget* parent) : QChartView(new QChart, parent)
{
    setObjectName(QStringLiteral("profitChart"));
    setAccessibleName(QStringLiteral("累计盈亏走势"));
    setRenderHint(QPainter::Antialiasing);
    setFocusPolicy(Qt::StrongFocus);
    chart()->legend()->hide();
    chart()->setBackgroundBrush(QColor(255, 250, 231));
    chart()->setMargins(QMargins(4, 4, 4, 4));
    viewport()->setMouseTracking(true); // the tips show without a button pressed
    viewport()->installEventFilter(this);
}

void ProfitChart::clear()
{
    m_points.clear();
    chart()->removeAllSeries();
    // The chart gives up a removed axis: it is ours to delete.
    for (QAbstractAxis* axis : chart()->axes()) {
        chart()->removeAxis(axis);
        delete axis;
    }
}

void ProfitChart::showReport(const backtest::BacktestReport& report)
{
    clear();
    if (report.periods.empty())
        return;
    QList<QPointF> line;
    line.reserve(static_cast<qsizetype>(report.periods.size()));
    m_points.reserve(report.periods.size());
    double lowest = 0, highest = 0;
    for (const auto& period : report.periods) {
        m_points.push_back({Q(period.period), period.bets, period.tested(), period.profit});
        line.append(QPointF(static_cast<qreal>(m_points.size()), period.profit));
        lowest = std::min(lowest, period.profit);
        highest = std::max(highest, period.profit);
    }

    auto* periods = new QValueAxis;
    periods->setLabelFormat(QStringLiteral("%d"));
    periods->setTitleText(QStringLiteral("回测期序"));
    const qreal count = static_cast<qreal>(m_points.size());
    periods->setRange(1, std::max<qreal>(2, count));
    periods->setTickType(QValueAxis::TicksDynamic);
    periods->setTickAnchor(0);
    periods->setTickInterval(TickInterval(count));
    auto* money = new QValueAxis;
    money->setTitleText(QStringLiteral("累计盈亏（元）"));
    money->setLabelFormat(QStringLiteral("%.0f"));
    // A flat line keeps some room above and below it.
    const double spread = std::max(1.0, highest - lowest);
    money->setRange(lowest - spread * 0.05, highest + spread * 0.05);
    money->applyNiceNumbers();
    chart()->addAxis(periods, Qt::AlignBottom);
    chart()->addAxis(money, Qt::AlignLeft);

    auto* zero = new QLineSeries;
    zero->setPen(QPen(kZeroColour, 1, Qt::DashLine));
    zero->append(1, 0);
    zero->append(std::max<qreal>(2, count), 0);
    chart()->addSeries(zero);
    zero->attachAxis(periods);
    zero->attachAxis(money);

    auto* profit = new QLineSeries;
    profit->setName(QStringLiteral("累计盈亏"));
    profit->setPen(QPen(kProfitColour, 2));
    // One call for every point: appending them one by one would redraw the line each time.
    profit->replace(line);
    chart()->addSeries(profit);
    profit->attachAxis(periods);
    profit->attachAxis(money);
}

QString ProfitChart::pointText(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_points.size())
        return {};
    const Point& point = m_points[static_cast<std::size_t>(index)];
    const QString bets = point.tested ? QStringLiteral("%1 注").arg(point.bets) : QStringLiteral("未投注");
    return QStringLiteral("第 %1 期\n投注：%2\n累计盈亏：%3 元")
        .arg(point.period, bets, Q(backtest::MoneyText(point.profit)));
}

QPoint ProfitChart::pointPosition(int index) const
{
    const QList<QAbstractSeries*> lines = chart()->series();
    if (lines.isEmpty() || index < 0 || static_cast<std::size_t>(index) >= m_points.size())
        return {};
    const QPointF at = chart()->mapToPosition(
        QPointF(index + 1, m_points[static_cast<std::size_t>(index)].profit), lines.last());
    return mapFromScene(chart()->mapToScene(at));
}

bool ProfitChart::showTipAt(QPoint pos)
{
    const QList<QAbstractSeries*> lines = chart()->series();
    QString text;
    QRect area;
    if (!lines.isEmpty() && !m_points.empty()) {
        const QPointF at = chart()->mapFromScene(mapToScene(pos));
        const QRectF reach =
            chart()->plotArea().adjusted(-kHoverRadiusPx, -kHoverRadiusPx, kHoverRadiusPx, kHoverRadiusPx);
        if (reach.contains(at)) {
            // The points lie one per period along the axis: only the nearest period can be in reach.
            const int index = qRound(chart()->mapToValue(at, lines.last()).x()) - 1;
            const QPoint centre = pointPosition(index);
            if (!centre.isNull() && (centre - pos).manhattanLength() <= 2 * kHoverRadiusPx) {
                text = pointText(index);
                area = QRect(centre - QPoint(kHoverRadiusPx, kHoverRadiusPx),
                             QSize(2 * kHoverRadiusPx, 2 * kHoverRadiusPx));
            }
        }
    }
    if (text.isEmpty()) {
        QToolTip::hideText();
        return false;
    }
    QToolTip::showText(viewport()->mapToGlobal(pos), Qt::convertFromPlainText(text), viewport(), area);
    return true;
}

bool ProfitChart::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove:
            showTipAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            break;
        case QEvent::ToolTip:
            // The scene knows no tips of ours and would hide the one shown.
            if (showTipAt(static_cast<QHelpEvent*>(event)->pos()))
                return true;
            break;
        default:
            break;
        }
    }
    return QChartView::eventFilter(watched, event);
}

} // namespace qinglan::app
