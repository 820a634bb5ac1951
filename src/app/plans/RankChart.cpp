#include "RankChart.h"

#include "PlanServiceClient.h"
#include "shell/AppServices.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPointer>
#include <QToolButton>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace qinglan::app {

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
    layout->addWidget(m_view, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("chartStatus"));
    m_status->setStyleSheet(QStringLiteral("color: rgb(120, 110, 90);"));
    m_status->hide();
    layout->addWidget(m_status);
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
    QPointer<RankChart> self(this);
    m_service.fetchRankChart(
        q.periods, Q(q.playClass), Q(q.places), Q(q.kind), Q(q.periodCount), Q(q.quantity),
        [self, latestSerial, done = std::move(done)](const net::NetReply& reply) {
            if (!self)
                return;
            if (!reply.ok) {
                done(reply.error);
                return;
            }
            auto data = ParseRankChart(reply.body.toStdString(), latestSerial);
            if (!data) {
                done(Q(data.error().message));
                return;
            }
            self->showData(std::move(data).value());
            self->showStatus(QString());
            done(QString());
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

    // One period per row; with many rows only every few carry their serial, so that each label
    // stays readable.
    auto* rows = new QCategoryAxis;
    rows->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const int rowCount = static_cast<int>(m_data.rowLabels.size());
    const int step = std::max(1, (rowCount + 9) / 10);
    rows->setStartValue(-0.5);
    for (int row = 0; row < rowCount; ++row) {
        if ((rowCount - 1 - row) % step == 0) // counted back from the latest draw, which always shows
            rows->append(Q(m_data.rowLabels[static_cast<std::size_t>(row)]).toHtmlEscaped(), row);
    }
    rows->setRange(-0.5, std::max(0, rowCount - 1) + 0.5);
    QFont serials = rows->labelsFont();
    serials.setPointSizeF(8);
    rows->setLabelsFont(serials);
    auto* ranks = new QValueAxis;
    ranks->setReverse(true); // the best rank at the top
    ranks->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(rows, Qt::AlignBottom);
    chart->addAxis(ranks, Qt::AlignLeft);

    int worst = 1;
    for (std::size_t s = 0; s < m_data.series.size(); ++s) {
        const RankSeries& plan = m_data.series[s];
        auto* line = new QLineSeries;
        // The legend draws its labels as HTML; a plan's name is shown as the text it is.
        line->setName(Q(plan.label).toHtmlEscaped());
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
        connect(line, &QLineSeries::hovered, this, [this, seriesIndex](const QPointF& point, bool inside) {
            if (!inside) {
                QToolTip::hideText();
                return;
            }
            QToolTip::showText(QCursor::pos(), Qt::convertFromPlainText(pointText(seriesIndex, qRound(point.x()))),
                               m_view);
        });
    }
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
    const auto& rank = m_data.series[static_cast<std::size_t>(series)].ranks[static_cast<std::size_t>(row)];
    return QStringLiteral("%1\n第 %2 期\n名次：%3")
        .arg(Q(m_data.series[static_cast<std::size_t>(series)].label), Q(m_data.rowLabels[static_cast<std::size_t>(row)]),
             rank ? QString::number(*rank) : QStringLiteral("—"));
}

} // namespace qinglan::app
