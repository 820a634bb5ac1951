#pragma once

#include "HttpClient.h"
#include "plans/PlanContent.h"
#include "plans/PlanGrid.h"
#include "shell/AppServices.h"
#include "shell/BackgroundJob.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

class QFontMetrics;

namespace qinglan::app {

class ContentPane;
class RankChart;
struct PlanReplyView;

// What a grid cell of the given width shows of a list entry: a ranking entry "name[85.0%]" keeps
// its whole rate in sight and its name gives way; any other entry is cut at its end.
QString FitGridEntry(const QString& text, const QFontMetrics& metrics, int width);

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

signals:
    // A plan's reply has been read and the pane shows what it says (the plan, the note that it is
    // being updated, or still the waiting text).
    void planReplyRead();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The play chosen, its whole name (the box shows it bounded).
    QString currentPlay() const;
    void requestSourceList();
    void fillGrid(const GridList& list);
    void clearGrid();
    void paintCell(GridCell cell, bool chosen);
    // Who asked for a plan: a failure of the user's click shows a box, one of the refresh after a
    // draw only a note in the pane (a box a tick while the server is down would pile up).
    enum class Asker { User, Refresh };
    struct ContentRequest
    {
        quint64 serial = 0; // only the newest request shows its answer
        Asker asker = Asker::User;
        ContentRoute route = ContentRoute::OwnPlanPage;
        bool convertible = false;
        QString play; // the play whose ranking the plan was chosen from
    };
    void requestCell(GridCell cell, Asker asker);
    void onPlanReply(const ContentRequest& request, const net::NetReply& reply);
    void showPlanReply(const ContentRequest& request, PlanReplyView view);
    // The bets of a conversion in the pane, or its failure in a box.
    void showConversion(Result<std::string>& bets);
    void failContent(const ContentRequest& request, const QString& description);
    void failContent(const QString& description);
    void setConversionEnabled(bool enabled);
    // After choosing a play the chart takes the focus; after a plan the user opened a failure is a
    // box; after the refresh's plan it is a note on the chart, as after choosing a play.
    enum class ChartRedraw { AfterPlay, AfterPlan, AfterRefresh };
    void redrawChart(ChartRedraw when);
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
    quint64 m_contentSerial = 0;
    QString m_shownPlay; // the play of the plan in the pane, which its conversion reads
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
    // Plan replies are read off the window's thread; a reply whose request is no longer the newest
    // (m_contentSerial) is not shown.
    BackgroundJob<std::shared_ptr<PlanReplyView>> m_replyReading{this};
    // Long conversions: only the latest asked for is shown, and only while its plan is in the pane.
    BackgroundJob<std::shared_ptr<Result<std::string>>> m_conversion{this};
};

} // namespace qinglan::app
