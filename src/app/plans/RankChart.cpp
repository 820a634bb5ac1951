#include "RankChart.h"

#include "PlanServiceClient.h"
#include "plans/PlanGrid.h"
#include "shell/AppServices.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QtMath>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <memory>

namespace qinglan::app {
namespace {

// How near a point the pointer must come for its tip, in pixels.
constexpr int kHoverRadiusPx = 8;
// Room beside the rows for the rank axis and the margins.
constexpr int kAxisAllowancePx = 60;
// What a row needs beside the height of its upright label: the axis's padding on both sides and
// the label's own margins.
constexpr int kLabelRoomPx = 12;

} // namespace

RankChart::RankChart(net::PlanServiceClient& service, QWidget* parent) : QFrame(parent), m_service(service)
{
    setObjectName(QStringLiteral("chartPanel"));
    setAccessibleName(QStringLiteral("计划名次走势图"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#chartPanel { background: rgb(255, 250, 231); border: 1px solid rgb(246, 157, 31); }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    m_arrow = new QToolButton(this);
    m_arrow->setObjectName(QStringLiteral("chartArrow"));
    m_arrow->setArrowType(Qt::LeftArrow);
    m_arrow->setAutoRaise(true);
    m_arrow->setAccessibleName(QStringLiteral("加宽走势图"));
    m_arrow->setToolTip(QStringLiteral("加宽走势图"));
    connect(m_arrow, &QToolButton::clicked, this, &RankChart::toggleWidth);
    auto* note = new QLabel(QStringLiteral("注：将同一类计划的名次变更情况以K线图展现。"), this);
    note->setObjectName(QStringLiteral("chartNote"));
    note->setStyleSheet(QStringLiteral("color: blue;"));
    auto* periodsLabel = new QLabel(QStringLiteral("统计期数："), this);
    periodsLabel->setObjectName(QStringLiteral("chartPeriodLabel"));
    m_periodBox = new QComboBox(this);
    m_periodBox->setObjectName(QStringLiteral("chartPeriodBox"));
    m_periodBox->setAccessibleName(QStringLiteral("统计期数"));
    periodsLabel->setBuddy(m_periodBox);
    top->addWidget(m_arrow);
    top->addWidget(note, 1);
    top->addWidget(periodsLabel);
    top->addWidget(m_periodBox);
    layout->addLayout(top);

    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setBackgroundBrush(QColor(255, 250, 231));
    chart->setMargins(QMargins(2, 2, 2, 2));
    m_view = new QChartView(chart, this);
    m_view->setObjectName(QStringLiteral("rankChart"));
    m_view->setAccessibleName(QStringLiteral("名次走势"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFocusPolicy(Qt::StrongFocus);
    m_view->viewport()->setMouseTracking(true); // hovering without a button pressed shows the tips
    m_view->viewport()->installEventFilter(this);
    // Every period keeps its label: with more periods than the panel's width gives room for, the
    // chart grows and scrolls sideways.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("rankChartScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_view);
    // The latest periods matter most: a chart wider than the panel shows its right end.
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            [this](int, int maximum) { m_scroll->horizontalScrollBar()->setValue(maximum); });
    layout->addWidget(m_scroll, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("chartStatus"));
    m_status->setStyleSheet(QStringLiteral("color: rgb(120, 110, 90);"));
    m_status->hide();
    layout->addWidget(m_status);
}

RankChart::~RankChart()
{
    // The legend's markers report "no longer hovered" as they are destroyed with the chart view,
    // after this object has stopped being a RankChart: their handlers must be gone by then.
    if (m_view != nullptr && m_view->chart() != nullptr) {
        for (QLegendMarker* marker : m_view->chart()->legend()->markers())
            disconnect(marker, nullptr, this, nullptr);
    }
}

QChart* RankChart::chart() const
{
    return m_view->chart();
}

void RankChart::toggleWidth()
{
    m_wide = !m_wide;
    m_arrow->setArrowType(m_wide ? Qt::RightArrow : Qt::LeftArrow);
    const QString tip = m_wide ? QStringLiteral("还原走势图") : QStringLiteral("加宽走势图");
    m_arrow->setAccessibleName(tip);
    m_arrow->setToolTip(tip);
    emit widthToggled(m_wide);
}

void RankChart::showStatus(const QString& text)
{
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
}

void RankChart::draw(const QString& playName, int latestSerial, Done done)
{
    const auto periods = PeriodsOfBoxText(m_periodBox->currentText().toStdString());
    const auto query = RankChartQueryOf(playName.toStdString(), periods.value_or(20));
    if (!query) {
        done(Q(query.error().message));
        return;
    }
    const RankChartQuery& q = query.value();
    const int asked = q.periods;
    const auto drawing = m_reading.ask();
    QPointer<RankChart> self(this);
    m_service.fetchRankChart(
        q.periods, Q(q.playClass), Q(q.places), Q(q.kind), Q(q.periodCount), Q(q.quantity),
        [self, latestSerial, asked, drawing, done = std::move(done)](const net::NetReply& reply) {
            if (!self)
                return;
            if (!reply.ok) {
                done(reply.error);
                return;
            }
            // Read off the window's thread: a reply of a hundred thousand lines takes its time even
            // when the chart takes only what it can draw. A newer drawing asked for meanwhile makes
            // this one's result stale: it is dropped.
            self->m_reading.run(
                drawing,
                [body = reply.body, latestSerial, asked] {
                    return std::make_shared<const Result<RankChartData>>(
                        ParseRankChart(std::string_view(body.constData(), static_cast<std::size_t>(body.size())),
                                       latestSerial, asked));
                },
                [self, asked, done](const std::shared_ptr<const Result<RankChartData>>& reading) {
                    if (!reading->ok()) {
                        done(Q(reading->error().message));
                        return;
                    }
                    self->showData(reading->value());
                    // What the reply held beyond a play's plans and the periods asked for is said
                    // quietly under the chart.
                    self->showStatus(Q(RankChartNote(reading->value(), asked)));
                    done(QString());
                });
        },
        &m_channel);
}

void RankChart::showData(RankChartData data)
{
    m_data = std::move(data);
    QChart* chart = m_view->chart();
    chart->removeAllSeries();
    // The chart gives up a removed axis: it is ours to delete.
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }

    // One period per row, each with its serial, the labels upright so that neighbours never
    // overlap.
    auto* rows = new QCategoryAxis;
    rows->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    rows->setLabelsAngle(-90);
    const int rowCount = static_cast<int>(m_data.rowLabels.size());
    rows->setStartValue(-0.5);
    for (int row = 0; row < rowCount; ++row)
        rows->append(Q(m_data.rowLabels[static_cast<std::size_t>(row)]).toHtmlEscaped(), row);
    rows->setRange(-0.5, std::max(0, rowCount - 1) + 0.5);
    QFont serials = rows->labelsFont();
    serials.setPointSizeF(8);
    rows->setLabelsFont(serials);
    // The axis gives each label the room of one row less its padding on either side, and cuts a
    // label that does not fit down to "...".
    const int rowPitch = qCeil(QFontMetricsF(serials).height()) + kLabelRoomPx;
    m_view->setMinimumWidth((rowCount + 1) * rowPitch + kAxisAllowancePx);
    auto* ranks = new QValueAxis;
    ranks->setReverse(true); // the best rank at the top
    ranks->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(rows, Qt::AlignBottom);
    // The chart opens at its latest periods, its right end: the ranks are read on that side.
    chart->addAxis(ranks, Qt::AlignRight);

    int worst = 1;
    for (std::size_t s = 0; s < m_data.series.size(); ++s) {
        const RankSeries& plan = m_data.series[s];
        auto* line = new QLineSeries;
        // The legend draws its labels as HTML; a plan's name is shown as the text it is, and
        // only as much of it as a legend entry has room for (its tip tells the rest).
        line->setName(Q(CellDisplayText(plan.label)).toHtmlEscaped());
        line->setPointsVisible(true);
        for (std::size_t row = 0; row < plan.ranks.size(); ++row) {
            if (!plan.ranks[row])
                continue;
            line->append(static_cast<qreal>(row), *plan.ranks[row]);
            worst = std::max(worst, *plan.ranks[row]);
        }
        chart->addSeries(line);
        line->attachAxis(rows);
        line->attachAxis(ranks);
        const int seriesIndex = static_cast<int>(s);
        for (QLegendMarker* marker : chart->legend()->markers(line)) {
            connect(marker, &QLegendMarker::hovered, this, [this, seriesIndex](bool on) {
                if (on)
                    m_legendSeries = seriesIndex;
                else if (m_legendSeries == seriesIndex)
                    m_legendSeries = -1;
                showTipAt(m_pointer);
            });
        }
    }
    m_legendSeries = -1;
    // Whole ranks only, at most about ten of them labelled.
    ranks->setRange(0.5, worst + 0.5);
    ranks->setTickType(QValueAxis::TicksDynamic);
    ranks->setTickAnchor(1);
    ranks->setTickInterval(std::max(1, (worst + 9) / 10));
}

QString RankChart::pointText(int series, int row) const
{
    if (series < 0 || static_cast<std::size_t>(series) >= m_data.series.size() || row < 0 ||
        static_cast<std::size_t>(row) >= m_data.rowLabels.size())
        return {};
    const RankSeries& plan = m_data.series[static_cast<std::size_t>(series)];
    const auto& rank = plan.ranks[static_cast<std::size_t>(row)];
    return QStringLiteral("%1\n第 %2 期\n名次：%3")
        .arg(Q(PlanToolTip(plan.label)), Q(m_data.rowLabels[static_cast<std::size_t>(row)]),
             rank ? QString::number(*rank) : QStringLiteral("—"));
}

QString RankChart::legendText(int series) const
{
    if (series < 0 || static_cast<std::size_t>(series) >= m_data.series.size())
        return {};
    return Q(PlanToolTip(m_data.series[static_cast<std::size_t>(series)].label));
}

QString RankChart::pointTipAt(QPoint pos, QRect* area) const
{
    QChart* chart = m_view->chart();
    const QList<QAbstractSeries*> lines = chart->series();
    if (lines.isEmpty() || static_cast<std::size_t>(lines.size()) != m_data.series.size())
        return {};
    const QPointF at = chart->mapFromScene(m_view->mapToScene(pos));
    if (!chart->plotArea().adjusted(-kHoverRadiusPx, -kHoverRadiusPx, kHoverRadiusPx, kHoverRadiusPx).contains(at))
        return {};
    // Only the points of the nearest row can lie within reach.
    const int row = qRound(chart->mapToValue(at, lines.first()).x());
    if (row < 0 || static_cast<std::size_t>(row) >= m_data.rowLabels.size())
        return {};
    int nearest = -1;
    qreal nearestDistance = kHoverRadiusPx * kHoverRadiusPx;
    QPointF nearestPoint;
    for (std::size_t s = 0; s < m_data.series.size(); ++s) {
        const auto& rank = m_data.series[s].ranks[static_cast<std::size_t>(row)];
        if (!rank)
            continue;
        const QPointF point = chart->mapToPosition(QPointF(row, *rank), lines[static_cast<qsizetype>(s)]);
        const QPointF offset = point - at;
        const qreal distance = QPointF::dotProduct(offset, offset);
        if (distance <= nearestDistance) {
            nearest = static_cast<int>(s);
            nearestDistance = distance;
            nearestPoint = point;
        }
    }
    if (nearest < 0)
        return {};
    const QPoint centre = m_view->mapFromScene(chart->mapToScene(nearestPoint));
    *area = QRect(centre - QPoint(kHoverRadiusPx, kHoverRadiusPx), QSize(2 * kHoverRadiusPx, 2 * kHoverRadiusPx));
    return pointText(nearest, row);
}

bool RankChart::showTipAt(QPoint pos)
{
    QWidget* viewport = m_view->viewport();
    QRect area;
    QString text = pointTipAt(pos, &area);
    if (text.isEmpty())
        text = legendText(m_legendSeries);
    if (text.isEmpty()) {
        QToolTip::hideText();
        return false;
    }
    // Names come from the network: the tip shows them as text, never as markup.
    QToolTip::showText(viewport->mapToGlobal(pos), Qt::convertFromPlainText(text), viewport, area);
    return true;
}

bool RankChart::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove:
            m_pointer = static_cast<QMouseEvent*>(event)->position().toPoint();
            showTipAt(m_pointer);
            break;
        case QEvent::ToolTip:
            // The scene knows no tips of ours and would hide the one shown.
            m_pointer = static_cast<QHelpEvent*>(event)->pos();
            if (showTipAt(m_pointer))
                return true;
            break;
        case QEvent::Leave:
            m_legendSeries = -1;
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace qinglan::app
