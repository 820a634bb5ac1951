#pragma once

#include "HttpClient.h"
#include "plans/RankChartData.h"
#include "shell/BackgroundJob.h"

#include <QFrame>
#include <QString>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;

class QChart;
class QChartView;

namespace qinglan::net {
class PlanServiceClient;
}

namespace qinglan::app {

// The rank chart's panel: one line per plan of a play, one point per recent period, ranks drawn
// with the best at the top; the period box, the note and the arrow that widens the panel over the
// window. Hovering a point tells plan, period and rank.
class RankChart : public QFrame
{
    Q_OBJECT

public:
    RankChart(net::PlanServiceClient& service, QWidget* parent);
    ~RankChart() override;

    QComboBox* periodBox() const { return m_periodBox; }
    bool isWide() const { return m_wide; }
    void toggleWidth();

    // Asks for the ranks of the play's plans over the period box's number of periods and draws
    // them; the last row is the draw with latestSerial. The handler gets the failure's
    // description, or an empty text when the chart was drawn.
    using Done = std::function<void(const QString& failure)>;
    void draw(const QString& playName, int latestSerial, Done done);
    // A quiet line in the panel, for failures nobody asked to be told about in a box.
    void showStatus(const QString& text);

    const RankChartData& data() const { return m_data; }
    QChart* chart() const;
    // What hovering the point of a series at a row shows.
    QString pointText(int series, int row) const;
    // What hovering a series' legend entry shows.
    QString legendText(int series) const;

signals:
    // The arrow was clicked: the window places the panel again.
    void widthToggled(bool wide);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showData(RankChartData data);
    // The tip for the pointer at pos (in the chart view's viewport), shown or hidden; whether one
    // is shown.
    bool showTipAt(QPoint pos);
    QString pointTipAt(QPoint pos, QRect* area) const;

    net::PlanServiceClient& m_service;
    net::RequestChannel m_channel;
    RankChartData m_data;
    bool m_wide = false;
    QChartView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QPoint m_pointer;         // the pointer's last place over the chart
    int m_legendSeries = -1; // the series whose legend entry the pointer is on
    QComboBox* m_periodBox = nullptr;
    QLabel* m_status = nullptr;
    QToolButton* m_arrow = nullptr;
    // The reading of a reply, off the window's thread; only the latest drawing asked for is shown.
    BackgroundJob<std::shared_ptr<const Result<RankChartData>>> m_reading{this};
};

} // namespace qinglan::app
