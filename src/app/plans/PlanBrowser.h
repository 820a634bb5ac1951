#pragma once

#include "HttpClient.h"
#include "plans/PlanContent.h"
#include "plans/PlanGrid.h"
#include "shell/AppServices.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace qinglan::app {

class ContentPane;
class RankChart;

// The plan browser of the main window: the source, play and line selectors, the three list
// buttons, the 13 × 5 grid with its paging links, the rank chart over the grid, and what a click
// on a cell puts into the content pane (with the refresh of the chosen plan after a draw and the
// conversion of its waiting numbers).
class PlanBrowser : public QWidget
{
    Q_OBJECT

public:
    struct PaneControls
    {
        ContentPane* pane = nullptr;
        QLabel* currentPlanLabel = nullptr;
        QLabel* convertLink = nullptr;
        // The widget the chart panel lies on: it covers the grid, and the whole width when widened.
        QWidget* chartParent = nullptr;
    };
    // The serial (1-120) of the latest draw known to the window, for the chart's row labels.
    using LatestSerial = std::function<int()>;

    PlanBrowser(AppServices& services, PaneControls controls, LatestSerial latestSerial, QWidget* parent);

    // Loads the first list (source 1, page 1).
    void start();

    PlanSource source() const;
    ListMode listMode() const { return m_listMode; }
    int page() const { return m_page; }
    const std::vector<std::string>& playPlanPaths() const { return m_playPaths; }
    const std::vector<std::string>& giftPlanPaths() const { return m_giftPaths; }
    GridCell selectedCell() const { return m_selected; }
    RankChart* rankChart() const { return m_chart; }
    QTimer& refreshTimer() { return m_refreshTimer; }
    const PlanRefresh& refreshState() const { return m_refresh; }

    // The user's actions, as the controls trigger them.
    void changeSource();
    void showPlanRanking();
    void showPlayList();
    void showPlayRanking();
    void turnPage(PagingLink link);
    void openCell(GridCell cell);
    void convertWaitingPlan();
    bool conversionEnabled() const;

    // A new draw was stored: the chosen plan is fetched again from the eighth tick on until its
    // text changes.
    void startRefresh();
    void tickRefresh();

    // Puts the chart panel over the grid, or over the window's width when widened.
    void placeChart();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void requestSourceList();
    void fillGrid(const GridList& list);
    void clearGrid();
    void paintCell(GridCell cell, bool chosen);
    void onPlanReply(ContentRoute route, const net::NetReply& reply);
    void failContent(const QString& description);
    void setConversionEnabled(bool enabled);
    void redrawChart(bool reportInBox);
    void showChartIfTicked();
    void reportListFailure(const QString& description);

    AppServices& m_services;
    PaneControls m_controls;
    LatestSerial m_latestSerial;

    ListMode m_listMode = ListMode::PlanList;
    int m_page = 1;
    std::vector<std::string> m_playPaths;
    std::vector<std::string> m_giftPaths;
    GridCell m_selected;
    bool m_planChosen = false; // the refresh has a plan to fetch again only once one was opened
    PlanRefresh m_refresh;
    QTimer m_refreshTimer;
    net::RequestChannel m_playChannel;

    QComboBox* m_sourceBox = nullptr;
    QComboBox* m_lineBox = nullptr;
    QComboBox* m_playBox = nullptr;
    QPushButton* m_planListButton = nullptr;
    QPushButton* m_planRankingButton = nullptr;
    QPushButton* m_playRankingButton = nullptr;
    QCheckBox* m_chartCheck = nullptr;
    QTableWidget* m_grid = nullptr;
    RankChart* m_chart = nullptr;
};

} // namespace qinglan::app
