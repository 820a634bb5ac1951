/*
 * Builds and runs the main window of the plan collection. The constructor lays out the header, the
 * content pane with its count label and the PlanBrowser, loads the notice, and registers the tool
 * windows, which enables their controls. startBackgroundWork drives the rest in order: the latest
 * draw, the chart's period choices and the tray icon, the draw schedule, then the trend page. The
 * end of the trend load enables the draw clock when the page parsed cleanly and starts the
 * presence channel. The DrawTracker judges each clock tick, latest-draw answer and trend row, and
 * each accepted new draw is stored and starts a plan refresh.
 */
#include "MainWindow.h"

#include "ContentPane.h"
#include "PasswordWindow.h"
#include "PlanBrowser.h"
#include "RankChart.h"
#include "shell/ElidedLabel.h"
#include "ToolWindows.h"
#include "PresenceChannel.h"
#include "draws/PeriodCode.h"
#include "plans/NoticeText.h"
#include "plans/PlanContent.h"
#include "plans/PlanReplies.h"
#include "text/TextUtil.h"
#include "shell/LinkLabel.h"
#include "shell/NoticeDocument.h"
#include "shell/ScrollingNotice.h"
#include "shell/TextContextMenu.h"
#include "shell/TrayNotifier.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QAbstractButton>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace qinglan::app {
namespace {

// Counts every request of one trend load. When the page parses with an error, attempts 1 and 2 are
// each followed by another attempt after kTrendRetryPauseMs, and attempt 3 ends the load whatever
// it holds. A failed request is never retried.
constexpr int kTrendAttempts = 3;
constexpr int kTrendRetryPauseMs = 2000;
const QString kRiskNotice = QStringLiteral("本软件所有计划仅供参考。彩市有风险，请谨慎投资！");

// Pairs a tool window with its button caption, a UTF-8 literal read with QString::fromUtf8.
struct ToolButton
{
    ToolWindow window;
    const char* text;
};
// The tool windows, in the order of their picture buttons.
constexpr ToolButton kToolButtons[] = {
    {ToolWindow::TwoStar, "二星"},     {ToolWindow::ThreeStar, "三星"},    {ToolWindow::FourStar, "四星"},
    {ToolWindow::FiveStar, "五星"},    {ToolWindow::GroupSelect, "组选"}, {ToolWindow::Intersection, "交集"},
    {ToolWindow::DrawStatistics, "分析"}, {ToolWindow::TrendChart, "走势图"},
};

// A label in one colour set through its style sheet, named so it can be found and styled by object
// name.
QLabel* Colored(const QString& text, const QColor& colour, const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return label;
}

// Every tool control starts this way until registerToolWindow turns it on and clears the tip.
// Links are QLabels and are switched with SetLinkEnabled instead of setEnabled.
void Unavailable(QWidget* widget)
{
    if (auto* link = qobject_cast<QLabel*>(widget))
        SetLinkEnabled(link, false);
    else
        widget->setEnabled(false);
    widget->setToolTip(QStringLiteral("此工具尚未提供"));
}

} // namespace

// The tracker starts from today's date and the draw delay in settings. The clock timer only gets
// an interval here; applyTimerState starts it once the tracker enables the timer.
MainWindow::MainWindow(AppServices& services, QWidget* parent)
    : FramelessWindow(QStringLiteral("青岚时时彩排名计划(集合)") + services.localVersion, Options{.closeOnEscape = false}, parent),
      m_services(services), m_tracker(ToDate(services.clock.now().date()),
                                      services.settings.get(SettingKeys::DrawDelaySeconds))
{
    setObjectName(QStringLiteral("MainWindow"));
    setStyleSheet(QStringLiteral("#MainWindow { background: rgb(239, 222, 165); }"));
    // Needed for the object-name style sheet to paint the background of a QWidget subclass.
    setAttribute(Qt::WA_StyledBackground);

    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(buildHeader());
    m_notice = new ScrollingNotice(kRiskNotice, content());
    layout->addWidget(m_notice);
    m_balloonLabel = new QLabel(content());
    m_balloonLabel->setObjectName(QStringLiteral("balloonLabel"));
    m_balloonLabel->setStyleSheet(QStringLiteral("background: rgb(255, 250, 231); color: rgb(3, 11, 52); padding: 4px;"));
    layout->addWidget(m_balloonLabel);
    auto* body = new QHBoxLayout;
    // The content area and the plan area share the width 3 to 2.
    body->addWidget(buildContentArea(), 3);
    body->addWidget(buildPlanArea(), 2);
    layout->addLayout(body, 1);
    // The notifier shows balloons in the label above; its tray icon is added only in
    // startBackgroundWork.
    m_tray = new TrayNotifier(m_balloonLabel, this);

    m_clockTimer.setInterval(kCountingIntervalMs);
    connect(&m_clockTimer, &QTimer::timeout, this, &MainWindow::tickDrawClock);
    loadNoticeOrWelcome();
    // Registration finds controls by object name with findChild, so it must come after the header
    // and content area exist.
    RegisterToolWindows(*this, m_services);
    resize(1100, 720);
}

MainWindow::~MainWindow() = default;

QWidget* MainWindow::buildHeader()
{
    auto* header = new QWidget(content());
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* draw = new QVBoxLayout;
    // Placeholder texts that stay until the first tick and the first draw replace them.
    m_countdownLabel = Colored(QStringLiteral("第20160101001期：00:00:00"), Qt::blue, QStringLiteral("countdownLabel"), header);
    m_periodLabel = Colored(QStringLiteral("第160101001期"), Qt::blue, QStringLiteral("periodLabel"), header);
    m_numberLabel = Colored(QStringLiteral("88888"), Qt::red, QStringLiteral("numberLabel"), header);
    QFont big = m_numberLabel->font();
    big.setPointSize(26);
    big.setBold(true);
    m_numberLabel->setFont(big);
    m_numberLabel->setCursor(Qt::PointingHandCursor);
    m_numberLabel->setToolTip(QStringLiteral("单击刷新最新开奖号"));
    // Clicks reach eventFilter, which turns a release into a manual refresh.
    m_numberLabel->installEventFilter(this);
    // As wide as its widest text, so that the buttons beside it stay where they are while the
    // countdown changes its text.
    int countdownWidth = 0;
    for (const QString& text : {m_countdownLabel->text(), QStringLiteral("第161201001期:00:00:00"),
                                QStringLiteral("开奖倒计时:00:00:00"), QStringLiteral("正在获取第001期开奖号..."),
                                Q(kRefreshingLabel)})
        countdownWidth = std::max(countdownWidth, m_countdownLabel->fontMetrics().horizontalAdvance(text));
    // The 4 extra pixels leave room beyond the widest measured text.
    m_countdownLabel->setFixedWidth(countdownWidth + 4);
    draw->addWidget(m_countdownLabel);
    draw->addWidget(m_periodLabel);
    draw->addWidget(m_numberLabel);
    layout->addLayout(draw);
    layout->addSpacing(16);

    for (const auto& tool : kToolButtons) {
        auto* button = new QPushButton(QString::fromUtf8(tool.text), header);
        // The object name is how registerToolWindow finds the button; each button stays disabled
        // until then.
        button->setObjectName(ToolWindowControl(tool.window));
        button->setMinimumSize(64, 48);
        button->setStyleSheet(QStringLiteral("QPushButton { background: rgb(255, 236, 200); border: 1px solid rgb(246, 157, 31); "
                                             "border-radius: 4px; color: rgb(3, 11, 52); font-weight: bold; }"
                                             "QPushButton:hover { background: rgb(255, 156, 0); color: white; }"
                                             "QPushButton:disabled { color: rgb(160, 150, 130); }"));
        Unavailable(button);
        layout->addWidget(button);
    }
    layout->addStretch();

    auto* account = new QVBoxLayout;
    auto* version = new QLabel(QStringLiteral("青岚排名计划集合版 ver:") + m_services.localVersion, header);
    version->setObjectName(QStringLiteral("versionLabel"));
    m_accountLabel = new QLabel(QStringLiteral("帐号：") + m_services.currentUser, header);
    m_accountLabel->setObjectName(QStringLiteral("accountLabel"));
    auto* password = MakeLink(QStringLiteral("[修改密码]"), Qt::red, QStringLiteral("passwordLink"), header);
    connect(password, &QLabel::linkActivated, this, &MainWindow::openPasswordWindow);
    auto* mobile = MakeLink(QStringLiteral("扫描二维码下载安卓版"), Qt::blue, QStringLiteral("mobileLink"), header);
    connect(mobile, &QLabel::linkActivated, this, [this] {
        QDesktopServices::openUrl(QUrl(m_services.settings.get(SettingKeys::MobileDownloadPage)));
    });
    account->addWidget(version);
    account->addWidget(m_accountLabel);
    account->addWidget(password);
    account->addWidget(mobile);
    layout->addLayout(account);
    return header;
}

QWidget* MainWindow::buildContentArea()
{
    auto* area = new QWidget(content());
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    // With links not opened, a clicked link in the notice cannot replace the document.
    m_contentPane = new QTextBrowser(area);
    m_contentPane->setObjectName(QStringLiteral("contentPane"));
    m_contentPane->setOpenLinks(false);
    m_contentPane->setStyleSheet(QStringLiteral("QTextBrowser { background: rgb(244, 236, 217); }"));
    // Set before the ContentPane exists, so the count label keeps its initial text until the
    // pane's text next changes.
    m_contentPane->setPlainText(QStringLiteral("　　正在连接服务器，请稍候..."));
    layout->addWidget(m_contentPane, 1);

    auto* under = new QHBoxLayout;
    // A plan's name comes from the network: the label cuts it to the room it has, never widening
    // the window, and its tip tells the whole name.
    m_currentPlanLabel = new ElidedLabel(QStringLiteral("当前所选计划：无"), area);
    m_currentPlanLabel->setObjectName(QStringLiteral("currentPlanLabel"));
    m_currentPlanLabel->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(193, 122, 45).name()));
    under->addWidget(m_currentPlanLabel, 1);
    m_betCountLabel = Colored(QStringLiteral("共:0 注"), Qt::red, QStringLiteral("betCountLabel"), area);
    under->addWidget(m_betCountLabel);
    m_convertLink = MakeLink(QStringLiteral("转换为单式号码"), Qt::blue, QStringLiteral("convertLink"), area);
    SetLinkEnabled(m_convertLink, false);
    under->addWidget(m_convertLink);
    // From here on, every change of the pane's text updates m_betCountLabel.
    m_pane = new ContentPane(m_contentPane, m_betCountLabel, this);
    // Named the same way as the header buttons, so registerToolWindow can find and enable these
    // links too.
    auto* verify = MakeLink(QStringLiteral("通用号码验证工具"), Qt::blue, ToolWindowControl(ToolWindow::Verification), area);
    Unavailable(verify);
    under->addWidget(verify);
    auto* schemes = MakeLink(QStringLiteral("配置计划"), Qt::blue, ToolWindowControl(ToolWindow::Schemes), area);
    Unavailable(schemes);
    under->addWidget(schemes);
    layout->addLayout(under);
    return area;
}

QWidget* MainWindow::buildPlanArea()
{
    PlanBrowser::PaneControls controls{m_pane, m_currentPlanLabel, m_convertLink, content()};
    // The browser reads the last drawn period's serial through the lambda, getting 0 when
    // PeriodSerial yields no value.
    m_browser = new PlanBrowser(
        m_services, controls, [this] { return PeriodSerial(m_tracker.lastDrawPeriod()).value_or(0); }, content());
    m_chartPeriodBox = m_browser->rankChart()->periodBox();
    // The pane's context menu offers conversion when the browser allows it and asks the browser to
    // convert the waiting plan.
    m_textMenu = new TextContextMenu(m_contentPane, m_services.messages,
                                     {[this] { return m_browser->conversionEnabled(); },
                                      [this] { m_browser->convertWaitingPlan(); }},
                                     this);
    // Each accepted new draw starts a plan refresh in the browser.
    connect(this, &MainWindow::newDrawAccepted, m_browser, &PlanBrowser::startRefresh);
    m_browser->start();
    return m_browser;
}

void MainWindow::setIntersectionHandler(std::function<void(const QString& cleaned)> handler)
{
    // m_textMenu is made in buildPlanArea, so this may only be called once the constructor has
    // run.
    m_textMenu->setIntersectionHandler(std::move(handler));
}

void MainWindow::loadNoticeOrWelcome()
{
    // The notice is read and parsed on a worker: the window shows at once, whatever the file is
    // (a FIFO nobody writes is refused unread). Without a notice the server's welcome is shown.
    const std::string path = QFile::encodeName(QDir(m_services.dataDir).filePath(QStringLiteral("Readme.rtf"))).toStdString();
    // The first lambda runs on the worker; the second receives its result and shows the notice or,
    // when there is none, asks for the welcome.
    m_noticeReading.start([path] { return NoticeReading{ReadNoticeFile(path)}; },
                          [this](const NoticeReading& reading) {
                              if (reading.notice)
                                  ShowNotice(m_contentPane->document(), *reading.notice);
                              else
                                  fetchWelcome();
                          });
}

void MainWindow::fetchWelcome()
{
    QPointer<MainWindow> self(this);
    // Nothing changes on a failed request; the pane keeps what it shows.
    m_services.planService->fetchWelcome([self](const net::NetReply& reply) {
        if (!self || !reply.ok)
            return;
        // Shown bounded, as plan texts are: a hostile welcome text must not freeze the window.
        self->m_contentPane->setPlainText(Q(PaneDisplayText(ReplaceAll(reply.text().toStdString(), "<br>", "\r\n"))));
    });
}

QDate MainWindow::today() const
{
    return m_services.clock.now().date();
}

void MainWindow::startBackgroundWork()
{
    QPointer<MainWindow> self(this);
    // The first draw is handled before the tray icon exists, so it raises no balloon.
    fetchLatestDraw(true, [self] {
        if (!self)
            return;
        // Ten choices from 5 to 50 periods in steps of 5; index 3 selects 20 periods.
        for (int periods = 5; periods <= 50; periods += 5)
            self->m_chartPeriodBox->addItem(QStringLiteral("%1期").arg(periods));
        self->m_chartPeriodBox->setCurrentIndex(3);
        self->m_tray->add();
        // The schedule is rebuilt for today only after the first draw has been handled, and the
        // trend load follows.
        self->m_tracker.rebuildSchedule(ToDate(self->today()));
        self->loadTrendDraws(1);
    });
}

void MainWindow::applyTimerState()
{
    // The interval follows the tracker on every call, and the timer is started once the tracker
    // enables it; this method never stops it.
    m_clockTimer.setInterval(m_tracker.intervalMs());
    if (m_tracker.timerEnabled() && !m_clockTimer.isActive())
        m_clockTimer.start();
}

void MainWindow::tickDrawClock()
{
    // The tracker turns the local time into the countdown label and says whether the latest draw
    // should be asked for.
    const DrawClockTick tick = m_tracker.tick(ToLocalTime(m_services.clock.now()));
    m_countdownLabel->setText(Q(tick.label));
    applyTimerState();
    if (tick.requestLatestDraw)
        fetchLatestDraw(true);
}

void MainWindow::refreshLatestDraw()
{
    // These placeholders stay until an answer the tracker accepts as a new draw replaces them.
    m_numberLabel->setText(Q(kRefreshingNumber));
    m_countdownLabel->setText(Q(kRefreshingLabel));
    m_tracker.forgetShownDraw();
    // The answer to a manual refresh never raises a balloon, also when it is the answer to the
    // clock's own request that was already out.
    m_manualRefreshPending = true;
    // If a request is already out, this returns at once and the answer to that request serves the
    // refresh.
    fetchLatestDraw(false);
}

void MainWindow::fetchLatestDraw(bool notify, std::function<void()> then)
{
    // At most one draw request in flight: a tick while one is out waits for its answer.
    if (m_latestDrawPending) {
        // The continuation still runs, at once, before the outstanding answer arrives.
        if (then)
            then();
        return;
    }
    m_latestDrawPending = true;
    QPointer<MainWindow> self(this);
    m_services.planService->fetchLatestDraw([self, notify, then = std::move(then)](const net::NetReply& reply) {
        if (!self)
            return;
        self->m_latestDrawPending = false;
        // Example: a clock request answered while a manual refresh is pending has notify true but
        // raises no balloon; the first answer to arrive clears the flag.
        const bool balloon = notify && !self->m_manualRefreshPending;
        self->m_manualRefreshPending = false;
        // A failed reply changes nothing beyond clearing both pending flags.
        if (reply.ok)
            self->onLatestDraw(reply.text(), balloon);
        if (then)
            then();
    });
}

void MainWindow::onLatestDraw(const QString& replyText, bool notify)
{
    const auto draw = ParseDrawReply(replyText.toStdString());
    // An answer that does not parse is ignored, and the timer stays as it was.
    if (!draw)
        return;
    const auto effect = m_tracker.acceptLatest(*draw, ToLocalTime(m_services.clock.now()));
    // Applied for every parsed answer, new draw or not, so the clock timer follows the tracker's
    // state after each answer.
    applyTimerState();
    if (effect != DrawTracker::ReplyEffect::NewDraw)
        return;
    const QString period = Q(draw->period);
    const QString number = Q(draw->number);
    m_numberLabel->setText(number);
    m_periodLabel->setText(Q(LatestPeriodLabel(draw->period)));
    storeDraw(*draw);
    emit newDrawAccepted(period, number);
    if (notify)
        m_tray->showBalloon(Q(kDrawBalloonTitle), Q(DrawBalloonText(*draw)));
}

void MainWindow::storeDraw(const ReportedDraw& draw)
{
    try {
        // Without a configuration database the draw is not stored, and no error is raised.
        if (m_services.configDb)
            m_services.configDb->addDrawIfMissing({draw.date, draw.period, draw.number, draw.serial()});
    } catch (const std::exception&) {
        // Background work stays silent; a row that cannot be stored now comes again from the
        // trend page on a later start.
    }
}

void MainWindow::loadTrendDraws(int attempt)
{
    QPointer<MainWindow> self(this);
    m_services.planService->fetchTrendPage([self, attempt](const net::NetReply& reply) {
        if (!self)
            return;
        if (!reply.ok) {
            self->finishTrendLoad(); // a failed request is left alone; the clock stays as the latest draw left it
            return;
        }
        // A page from the network may be large or hostile: it is read on a worker thread, so the
        // window keeps counting down meanwhile.
        self->m_trendParsing.start(
            [body = reply.body] {
                // The lambda holds a copy of the reply body captured by value, so the worker
                // parses its own copy.
                return ParseTrendPage(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
            },
            [self, attempt](const TrendPage& page) { self->onTrendPage(page, attempt); });
    });
}

void MainWindow::onTrendPage(const TrendPage& page, int attempt)
{
    // The rows read before a bad row are stored and followed by the clock; a retry stores only
    // what is still missing. A row of a period still to be drawn is neither: stored, it would stand
    // for good in place of the real draw.
    const LocalTime now = ToLocalTime(m_services.clock.now());
    for (const auto& draw : page.draws) {
        // The tracker judges each row, and only the rows it accepts are stored.
        if (m_tracker.acceptTrendRow(draw, now))
            storeDraw(draw);
    }
    if (page.error) {
        // Bounded retries with a pause, each from the request on.
        QPointer<MainWindow> self(this);
        // Example: a parse error on attempt 2 schedules attempt 3 after 2 seconds; an error on
        // attempt 3 ends the load without enabling the clock timer.
        if (attempt < kTrendAttempts)
            QTimer::singleShot(kTrendRetryPauseMs, this, [self, attempt] {
                if (self)
                    self->loadTrendDraws(attempt + 1);
            });
        else
            finishTrendLoad();
        return;
    }
    // Only a cleanly parsed page enables the draw clock.
    m_tracker.enableTimer();
    applyTimerState();
    finishTrendLoad();
}

void MainWindow::finishTrendLoad()
{
    // Every way a trend load ends comes here: a clean page, a failed request or a last failed
    // retry.
    m_trendLoadFinished = true;
    connectPresence();
}

void MainWindow::connectPresence()
{
    // One channel per window, however many times a load finishes.
    if (m_presence)
        return;
    m_presence = new net::PresenceChannel(this);
    connect(m_presence, &net::PresenceChannel::noticeReceived, this, [this](const QString& notice) {
        // Server notices are posted as information messages, after a fixed heading line.
        m_services.messages.post(this, QStringLiteral("通知"), QStringLiteral("来自青岚官方的通知：\r\n") + notice,
                                 MessageIcon::Information);
    });
    // The channel uses the host of the plan server's URL, the port from settings and the current
    // user, and polls at the configured interval.
    const QString host = QUrl(m_services.settings.get(SettingKeys::PlanServer)).host();
    m_presence->start(host, static_cast<quint16>(m_services.settings.get(SettingKeys::PresencePort)),
                      m_services.currentUser, m_services.settings.get(SettingKeys::PresencePollMs));
}

void MainWindow::openPasswordWindow()
{
    auto* window = new PasswordWindow(m_services, this);
    window->show();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A mouse release on the number label is consumed and refreshes the latest draw; every other
    // event goes to the base window.
    if (watched == m_numberLabel && event->type() == QEvent::MouseButtonRelease) {
        refreshLatestDraw();
        return true;
    }
    return FramelessWindow::eventFilter(watched, event);
}

void MainWindow::registerToolWindow(ToolWindow window, ToolWindowFactory factory, bool minimiseMain)
{
    // A later registration of the same tool replaces its factory and option and drops the held
    // window from the entry.
    m_toolWindows[window] = ToolWindowEntry{std::move(factory), minimiseMain, {}};
    auto* control = findChild<QWidget*>(ToolWindowControl(window));
    // A tool whose control is not found by that object name is still registered, but nothing on
    // screen opens it.
    if (!control)
        return;
    control->setToolTip(QString());
    // Buttons are turned on with setEnabled and links with SetLinkEnabled, matching how
    // Unavailable turned them off; both open the tool.
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setEnabled(true);
        connect(button, &QAbstractButton::clicked, this, [this, window] { openToolWindow(window); });
    } else if (auto* link = qobject_cast<QLabel*>(control)) {
        SetLinkEnabled(link, true);
        connect(link, &QLabel::linkActivated, this, [this, window] { openToolWindow(window); });
    }
}

QWidget* MainWindow::openToolWindow(ToolWindow window)
{
    const auto found = m_toolWindows.find(window);
    // An unregistered tool gives null.
    if (found == m_toolWindows.end())
        return nullptr;
    ToolWindowEntry& entry = found->second;
    // The factory runs only while no window is held for this tool; a factory that returns null
    // opens nothing.
    if (!entry.window) {
        entry.window = entry.factory();
        if (!entry.window)
            return nullptr;
        entry.window->setAttribute(Qt::WA_DeleteOnClose);
        if (entry.minimiseMain) {
            QPointer<MainWindow> self(this);
            // When a tool that minimises the main window is destroyed, the main window is restored
            // if it is still visible.
            connect(entry.window, &QObject::destroyed, this, [self] {
                if (self && self->isVisible())
                    self->showNormal();
            });
        }
    }
    // Together these bring a held window to the front, even if it was hidden or minimised.
    entry.window->show();
    entry.window->showNormal();
    entry.window->raise();
    entry.window->activateWindow();
    if (entry.minimiseMain)
        showMinimized();
    return entry.window;
}

QWidget* MainWindow::toolWindow(ToolWindow window) const
{
    const auto found = m_toolWindows.find(window);
    // Null for a tool that is not registered or holds no window.
    return found == m_toolWindows.end() ? nullptr : found->second.window.data();
}

QList<ToolWindow> MainWindow::registeredToolWindows() const
{
    QList<ToolWindow> windows;
    for (const auto& [window, entry] : m_toolWindows)
        windows.append(window);
    return windows;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Every other window goes with the main window, except the login window.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // The login window is recognised by the object name its constructor sets.
        if (window != this && window->isVisible() && window->objectName() != QLatin1String("LoginWindow"))
            window->close();
    }
    // The tray icon, the presence channel and the draw clock are stopped before the base class
    // handles the close.
    m_tray->remove();
    if (m_presence)
        m_presence->stop();
    m_clockTimer.stop();
    FramelessWindow::closeEvent(event);
}

} // namespace qinglan::app
