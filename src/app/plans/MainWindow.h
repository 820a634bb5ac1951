#pragma once

#include "ToolWindows.h"
#include "draws/LatestDraw.h"
#include "shell/AppServices.h"
#include "shell/BackgroundJob.h"
#include "shell/WindowChrome.h"
#include "plans/NoticeText.h"

#include <QList>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTextBrowser;
class QCheckBox;
class QFrame;

namespace qinglan::net {
class PresenceChannel;
}

namespace qinglan::app {

class ContentPane;
class PlanBrowser;
class ScrollingNotice;
class TextContextMenu;
class TrayNotifier;

// The main window: the draw clock and latest draw in the header, the tool buttons and links, the
// content pane and the plan browser, the tray icon and the presence channel.
class MainWindow : public FramelessWindow
{
    Q_OBJECT

public:
    explicit MainWindow(AppServices& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Runs the loading steps that follow showing the window: latest draw, tray icon, schedule,
    // trend page, presence channel. Each step's failure is ignored.
    void startBackgroundWork();

    // One tick of the draw clock (its timer's slot).
    void tickDrawClock();
    // The click on the latest-number label.
    void refreshLatestDraw();
    void openPasswordWindow();

    // A tool window opened from a button or link of the main window: one window of each kind, made
    // on first use, raised when it is open already. With minimiseMain the main window minimises
    // while it is open and comes back to its normal state when it closes.
    using ToolWindowFactory = std::function<QWidget*()>;
    void registerToolWindow(ToolWindow window, ToolWindowFactory factory, bool minimiseMain);
    QWidget* openToolWindow(ToolWindow window);
    QWidget* toolWindow(ToolWindow window) const;
    // The tool windows registered, in the order of ToolWindow.
    QList<ToolWindow> registeredToolWindows() const;

    PlanBrowser& planBrowser() const { return *m_browser; }
    TextContextMenu& textMenu() const { return *m_textMenu; }
    // Where the content pane's "提取到交集" sends the selected numbers.
    void setIntersectionHandler(std::function<void(const QString& cleaned)> handler);

    const DrawTracker& drawTracker() const { return m_tracker; }
    QTimer& drawClockTimer() { return m_clockTimer; }
    TrayNotifier& tray() { return *m_tray; }
    bool trendLoadFinished() const { return m_trendLoadFinished; }
    // A latest-draw request is out and not yet answered.
    bool latestDrawPending() const { return m_latestDrawPending; }

signals:
    // A new draw has been shown and stored: plan refreshes and history readers start again.
    void newDrawAccepted(const QString& period, const QString& number);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildContentArea();
    QWidget* buildPlanArea();
    void loadNoticeOrWelcome();
    void fetchWelcome();
    void fetchLatestDraw(bool notify, std::function<void()> then = {});
    void onLatestDraw(const QString& reply, bool notify);
    void storeDraw(const ReportedDraw& draw);
    void loadTrendDraws(int attempt);
    void onTrendPage(const TrendPage& page, int attempt);
    void finishTrendLoad();
    void connectPresence();
    void applyTimerState();
    QDate today() const;

    struct ToolWindowEntry
    {
        ToolWindowFactory factory;
        bool minimiseMain = true;
        QPointer<QWidget> window;
    };

    AppServices& m_services;
    std::map<ToolWindow, ToolWindowEntry> m_toolWindows;
    DrawTracker m_tracker;
    QTimer m_clockTimer;
    bool m_latestDrawPending = false;
    bool m_manualRefreshPending = false;
    bool m_trendLoadFinished = false;

    QLabel* m_countdownLabel = nullptr;
    QLabel* m_periodLabel = nullptr;
    QLabel* m_numberLabel = nullptr;
    QLabel* m_accountLabel = nullptr;
    QLabel* m_balloonLabel = nullptr;
    QTextBrowser* m_contentPane = nullptr;
    QLabel* m_betCountLabel = nullptr;
    QLabel* m_currentPlanLabel = nullptr;
    QLabel* m_convertLink = nullptr;
    ContentPane* m_pane = nullptr;
    TextContextMenu* m_textMenu = nullptr;
    PlanBrowser* m_browser = nullptr;
    QComboBox* m_chartPeriodBox = nullptr;
    ScrollingNotice* m_notice = nullptr;
    TrayNotifier* m_tray = nullptr;
    net::PresenceChannel* m_presence = nullptr;
    BackgroundJob<TrendPage> m_trendParsing{this};
    struct NoticeReading
    {
        std::optional<NoticeView> notice; // none: the welcome is shown instead
    };
    BackgroundJob<NoticeReading> m_noticeReading{this};
};

} // namespace qinglan::app
