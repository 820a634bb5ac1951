/*
 * Draws the back-test's cumulative profit per period as a line chart. With a plan on, it swaps
 * that line for two balance lines, one at multiple 1 and one under the plan, plus a mark where the
 * plan went bust. showReport builds the axes and every series once and keeps the plan's series
 * hidden; showPlan then only replaces their points, toggles visibility and rescales the money
 * axis. A viewport event filter maps the pointer to the nearest period and shows a tooltip for it,
 * built from m_points and the current plan lines. A non-null m_profit is what marks a report as
 * shown.
 */
#include "ProfitChart.h"

#include "shell/AppServices.h"

#include <QChart>
#include <QHelpEvent>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPen>
#include <QScatterSeries>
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
const QColor kAtOneColour(90, 120, 170);
const QColor kBustColour(210, 0, 0);

// Periods are numbered from 1 on the x axis, so value i sits at x = i + 1, as in showReport.
QList<QPointF> LineOf(const std::vector<double>& values)
{
    QList<QPointF> line;
    line.reserve(static_cast<qsizetype>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        line.append(QPointF(static_cast<qreal>(i + 1), values[i]));
    return line;
}

// About ten labelled ticks on whole periods, at 1, 2 or 5 times a power of ten.
qreal TickInterval(qreal count)
{
    // For 37 periods, rough is 3.7 and power is 1, and the first of 1, 2, 5 that reaches 3.7 is 5.
    // For 250 periods, rough is 25 and power is 10, giving 50. Up to 10 periods the interval is 1.
    const qreal rough = std::max<qreal>(1, count / 10);
    const qreal power = std::pow(10, std::floor(std::log10(rough)));
    for (const qreal step : {1, 2, 5}) {
        if (step * power >= rough)
            return step * power;
    }
    // Reached when rough is past 5 times the power, e.g. rough 7 gives 10.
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
    // eventFilter sees the viewport's mouse moves and tooltip events before the viewport handles
    // them.
    viewport()->installEventFilter(this);
}

void ProfitChart::clear()
{
    // Every series pointer is forgotten because removeAllSeries below deletes the series they
    // point at; showPlan and the tip code test m_profit for null.
    m_points.clear();
    m_plan.reset();
    m_money = nullptr;
    m_profit = m_zero = m_atOne = m_planLine = nullptr;
    m_bust = nullptr;
    chart()->legend()->hide();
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
    // No periods: the chart stays empty and m_profit stays null, so showPlan and the tips do
    // nothing.
    if (report.periods.empty())
        return;
    QList<QPointF> line;
    line.reserve(static_cast<qsizetype>(report.periods.size()));
    m_points.reserve(report.periods.size());
    // Starting at 0 keeps the zero line inside the money axis even when every period is in profit
    // or every period is in loss.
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
    // A single period still gets an axis from 1 to 2 instead of an empty range.
    periods->setRange(1, std::max<qreal>(2, count));
    periods->setTickType(QValueAxis::TicksDynamic);
    // Dynamic ticks anchored at 0 fall on multiples of the interval, e.g. 5, 10, 15.
    periods->setTickAnchor(0);
    periods->setTickInterval(TickInterval(count));
    m_lowest = lowest;
    m_highest = highest;
    m_money = new QValueAxis;
    m_money->setTitleText(QStringLiteral("累计盈亏（元）"));
    m_money->setLabelFormat(QStringLiteral("%.0f"));
    setMoneyRange(lowest, highest);
    // The axes join the chart before any series, because attach ties each series to both of them.
    chart()->addAxis(periods, Qt::AlignBottom);
    chart()->addAxis(m_money, Qt::AlignLeft);

    // Every series shares the same two axes, so a value maps to the same place whichever series is
    // used to map it.
    const auto attach = [this, periods](QAbstractSeries* series) {
        chart()->addSeries(series);
        series->attachAxis(periods);
        series->attachAxis(m_money);
    };
    m_zero = new QLineSeries;
    m_zero->setPen(QPen(kZeroColour, 1, Qt::DashLine));
    m_zero->append(1, 0);
    // The dashed zero line spans the same x range as the axis.
    m_zero->append(std::max<qreal>(2, count), 0);
    attach(m_zero);

    // The plan's lines wait hidden under the profit: a change of the plan only moves their points.
    m_atOne = new QLineSeries;
    m_atOne->setName(QStringLiteral("1 倍"));
    m_atOne->setPen(QPen(kAtOneColour, 1.5));
    m_atOne->setVisible(false);
    attach(m_atOne);
    m_planLine = new QLineSeries;
    m_planLine->setName(QStringLiteral("倍投"));
    m_planLine->setPen(QPen(kProfitColour, 2));
    m_planLine->setVisible(false);
    attach(m_planLine);
    m_bust = new QScatterSeries;
    m_bust->setName(QStringLiteral("爆仓"));
    m_bust->setColor(kBustColour);
    m_bust->setBorderColor(kBustColour);
    m_bust->setMarkerSize(12);
    m_bust->setVisible(false);
    attach(m_bust);

    m_profit = new QLineSeries;
    m_profit->setName(QStringLiteral("累计盈亏"));
    m_profit->setPen(QPen(kProfitColour, 2));
    // One call for every point: appending them one by one would redraw the line each time.
    m_profit->replace(line);
    attach(m_profit);
}

void ProfitChart::setMoneyRange(double lowest, double highest)
{
    // A flat line keeps some room above and below it.
    const double spread = std::max(1.0, highest - lowest);
    // With lowest -120 and highest 80 the spread is 200, so the range is -130 to 90 before nice
    // numbers; a flat line at 0 gets -0.05 to 0.05.
    m_money->setRange(lowest - spread * 0.05, highest + spread * 0.05);
    m_money->applyNiceNumbers();
}

void ProfitChart::showPlan(const std::optional<PlanLines>& lines)
{
    if (m_profit == nullptr)
        return;
    // Lines without exactly one value per period are treated as no plan, so indexing by period
    // below stays in range.
    const bool fits =
        lines && lines->plan.size() == m_points.size() && lines->atOne.size() == m_points.size();
    const bool wasShown = m_plan.has_value();
    // The old lines are kept only so the line at multiple 1 can be compared.
    std::optional<PlanLines> previous = std::move(m_plan);
    m_plan = fits ? lines : std::nullopt;
    if (!m_plan) {
        m_atOne->setVisible(false);
        m_planLine->setVisible(false);
        m_bust->setVisible(false);
        m_profit->setVisible(true);
        m_money->setTitleText(QStringLiteral("累计盈亏（元）"));
        setMoneyRange(m_lowest, m_highest);
        chart()->legend()->hide();
        return;
    }
    // Zero is again kept in range, and the axis covers both balance lines.
    double lowest = 0, highest = 0;
    for (const auto* values : {&m_plan->atOne, &m_plan->plan}) {
        for (const double v : *values) {
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    }
    // The line at multiple 1 moves only with the capital: most changes leave it as it is.
    if (!wasShown || !previous || previous->atOne != m_plan->atOne)
        m_atOne->replace(LineOf(m_plan->atOne));
    m_planLine->replace(LineOf(m_plan->plan));
    QList<QPointF> bust;
    // A bust index outside the periods gives no mark and keeps the plain name.
    if (m_plan->bustAt && *m_plan->bustAt >= 0 &&
        static_cast<std::size_t>(*m_plan->bustAt) < m_points.size()) {
        const int at = *m_plan->bustAt;
        bust.append(QPointF(at + 1, m_plan->plan[static_cast<std::size_t>(at)]));
    }
    // The period goes into the legend: a label beside the mark runs into the axis when the plan
    // goes bust early.
    m_bust->setName(bust.isEmpty() ? QStringLiteral("爆仓") : bustLabel());
    m_bust->replace(bust);
    m_bust->setVisible(!bust.isEmpty());
    setMoneyRange(lowest, highest);
    // Already shown: visibility, the axis title and the legend are as they were set the first
    // time.
    if (wasShown)
        return;
    m_profit->setVisible(false);
    m_atOne->setVisible(true);
    m_planLine->setVisible(true);
    m_money->setTitleText(QStringLiteral("余额（元）"));
    // Which line is which, now that there are two.
    chart()->legend()->setAlignment(Qt::AlignRight);
    chart()->legend()->show();
    // The zero line and the hidden profit line stay out of the legend.
    for (QLegendMarker* marker : chart()->legend()->markers(m_zero))
        marker->setVisible(false);
    for (QLegendMarker* marker : chart()->legend()->markers(m_profit))
        marker->setVisible(false);
}

QString ProfitChart::bustLabel() const
{
    const auto at = bustIndex();
    // No label for a missing or out-of-range index.
    if (!at || *at < 0 || static_cast<std::size_t>(*at) >= m_points.size())
        return {};
    return QStringLiteral("爆仓 第 %1 期").arg(m_points[static_cast<std::size_t>(*at)].period);
}

double ProfitChart::shownValue(int index) const
{
    const auto i = static_cast<std::size_t>(index);
    // Callers pass an index already checked against m_points; with a plan on, the tip follows the
    // plan's balance, not the profit.
    return m_plan ? m_plan->plan[i] : m_points[i].profit;
}

QString ProfitChart::pointText(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_points.size())
        return {};
    const Point& point = m_points[static_cast<std::size_t>(index)];
    // Untested periods show 未投注 in place of a bet count.
    const QString bets = point.tested ? QStringLiteral("%1 注").arg(point.bets) : QStringLiteral("未投注");
    if (m_plan) {
        const auto i = static_cast<std::size_t>(index);
        return QStringLiteral("第 %1 期\n投注：%2\n倍投余额：%3 元\n1 倍余额：%4 元")
            .arg(point.period, bets, Q(backtest::MoneyText(m_plan->plan[i])),
                 Q(backtest::MoneyText(m_plan->atOne[i])));
    }
    return QStringLiteral("第 %1 期\n投注：%2\n累计盈亏：%3 元")
        .arg(point.period, bets, Q(backtest::MoneyText(point.profit)));
}

QPoint ProfitChart::pointPosition(int index) const
{
    if (m_profit == nullptr || index < 0 || static_cast<std::size_t>(index) >= m_points.size())
        return {};
    // Mapped through m_profit even while it is hidden, since it shares its axes with the plan's
    // lines.
    const QPointF at = chart()->mapToPosition(QPointF(index + 1, shownValue(index)), m_profit);
    // Chart coordinates go to the scene and then to viewport pixels, the same space as a mouse
    // position.
    return mapFromScene(chart()->mapToScene(at));
}

bool ProfitChart::showTipAt(QPoint pos)
{
    QString text;
    QRect area;
    if (m_profit != nullptr && !m_points.empty()) {
        const QPointF at = chart()->mapFromScene(mapToScene(pos));
        // The plot area is widened by the hover radius so that points on its edge can still be
        // reached.
        const QRectF reach =
            chart()->plotArea().adjusted(-kHoverRadiusPx, -kHoverRadiusPx, kHoverRadiusPx, kHoverRadiusPx);
        if (reach.contains(at)) {
            // The points lie one per period along the axis: only the nearest period can be in reach.
            const int index = qRound(chart()->mapToValue(at, m_profit).x()) - 1;
            const QPoint centre = pointPosition(index);
            // The pointer must be within 20 pixels, by Manhattan distance, of the point on the
            // line shown.
            if (!centre.isNull() && (centre - pos).manhattanLength() <= 2 * kHoverRadiusPx) {
                text = pointText(index);
                // The tip stays up while the pointer remains in this square around the point.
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
            // Mouse moves are not consumed, so the view still receives them.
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
