/*
 * Drives the main window's plan browser end to end under QtTest. Most slots build an AppFixture
 * with its settings, services, clocks and message recorder, often point a plan server at a
 * FakeHttpServer with canned replies, open the main window, and then click grid cells, page links
 * and the source and play boxes. They then check the grid, the content pane, the labels, the
 * recorded messages and the rank chart. The helpers below find named child widgets and read or
 * click the 13-row, 5-column grid. Several tests wrap one action in EventLoopPause and
 * PeakGrowthMb to bound how long the window stands still and how much memory it adds, and compare
 * conversions with the command-line tool run by RunToolWith. A source or play must be chosen and
 * its list loaded before a cell is clicked.
 */
#include "AppFixture.h"
#include "EndlessInput.h"
#include "EventLoopPause.h"
#include "FakeHttpServer.h"
#include "ToolRun.h"
#include "lists/IntersectionWindow.h"
#include "plans/MainWindow.h"
#include "plans/PlanBrowser.h"
#include "plans/PlanContent.h"
#include "plans/PlanConversion.h"
#include "plans/RankChart.h"
#include "shell/ElidedLabel.h"
#include "shell/TextContextMenu.h"

#include <QAbstractAxis>
#include <QAction>
#include <QPlainTextEdit>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLegend>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QXYSeries>

#include <algorithm>
#include <optional>

using namespace qinglan;
using namespace qinglan::app;

namespace {

// Every time falls on one fixed day, so setClocks can put the fake clocks at a chosen moment of
// the draw schedule and only the time of day differs between tests.
QDateTime At(int hour, int minute, int second)
{
    return QDateTime(QDate(2016, 12, 1), QTime(hour, minute, second));
}

// Looks the plan grid up by object name. Every cell helper below goes through it, so renaming the
// grid touches only this line.
QTableWidget* Grid(MainWindow* window)
{
    return Find<QTableWidget>(window, "planGrid");
}

// The item is dereferenced without a check, so the grid must hold an item in every cell. An empty
// cell is expected to show empty text rather than have no item.
QString Cell(MainWindow* window, int row, int column)
{
    return Grid(window)->item(row, column)->text();
}

// Walks all 65 positions, mapping index i to row i / 5 and column i % 5. For example, i = 12 is
// row 2, column 2, and i = 64 is row 12, column 4, the last cell. A full page therefore counts 65.
int FilledCells(MainWindow* window)
{
    int filled = 0;
    for (int i = 0; i < 65; ++i)
        filled += Cell(window, i / 5, i % 5).isEmpty() ? 0 : 1;
    return filled;
}

// visualItemRect is in viewport coordinates, so the click goes to the viewport, which is where the
// table takes its mouse events, at the item's centre.
void ClickCell(MainWindow* window, int row, int column)
{
    QTableWidget* grid = Grid(window);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, column)).center());
}

// Plain text only. Colours and sizes are checked separately through a QTextCursor on the pane's
// document.
QString Pane(MainWindow* window)
{
    return Find<QTextBrowser>(window, "contentPane")->toPlainText();
}

QString Label(MainWindow* window, const char* name)
{
    return Find<QLabel>(window, name)->text();
}

// Setting the index emits the box's change signal just as a user's choice would. Indices 0, 1 and
// 2 are the tests' sources 1, 2 and 3.
void ChooseSource(MainWindow* window, int index)
{
    Find<QComboBox>(window, "sourceBox")->setCurrentIndex(index);
}

// Opens the play ranking of the first play whose name starts with prefix.
QString ChoosePlay(MainWindow* window, const QString& prefix)
{
    auto* plays = Find<QComboBox>(window, "playBox");
    // Clicking the button asks for the play list, which fills the box asynchronously. The wait
    // allows 10 s and ends the whole run with qFatal, since no caller can go on without a play.
    QTest::mouseClick(Find<QPushButton>(window, "playRankingButton"), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return plays->count() > 0; }, 10000))
        qFatal("no play list");
    // Picks the first matching play. If none matches, the current index stays and the ranking of
    // the play already shown is awaited.
    for (int i = 0; i < plays->count(); ++i) {
        if (plays->itemText(i).startsWith(prefix)) {
            plays->setCurrentIndex(i);
            break;
        }
    }
    // Waits for both the grid's first cell and the browser's play plan paths, so a caller can read
    // cell texts and compare path counts at once.
    if (!QTest::qWaitFor([&] { return !Cell(window, 0, 0).isEmpty() && window->planBrowser().playPlanPaths().size() > 0; },
                         10000))
        qFatal("no play ranking");
    // Returns the whole play name so a test can pass it to the conversion tool.
    return plays->currentText();
}

// Points the program's second plan server at a fake one.
void UseSecondServer(AppFixture& app, const FakeHttpServer& second)
{
    // The setting alone does not reach the client already built. The plan service is rebuilt from
    // the settings, and every caller here does this before opening the window.
    app.settings->set(SettingKeys::SecondPlanServer, second.url());
    app.services->planService = std::make_unique<net::PlanServiceClient>(PlanServiceConfigFrom(*app.settings));
}

// A second plan server with two plays whose ranking lists the plans "cut" and "huge".
void AddTwoPlays(FakeHttpServer& second, const QByteArray& cutPlan, const QByteArray& hugePlan)
{
    // Each entry is matched by a substring of the request target and answers with a status, a body
    // and a delay; the slow entries elsewhere use the delay. Here "orders=0" answers the plan
    // list, "orders=2" the play list with one two-star and one three-star play, "orders=3" the
    // ranking whose entries are name|path, and "jhname=" each plan's text.
    second.add({"orders=0", 200, "<html><body>cut,huge</body></html>", 0});
    second.add({"orders=2", 200, "<html><body>二星_后二_杀1码_3期_1,三星_后三_单式7x7x7_3期_1</body></html>", 0});
    second.add({"orders=3", 200, "<html><body>cut|/a,huge|/b</body></html>", 0});
    second.add({"jhname=cut", 200, "<html><body>" + cutPlan + "</body></html>", 0});
    second.add({"jhname=huge", 200, "<html><body>" + hugePlan + "</body></html>", 0});
}

// Tool tips show over the active window only.
void Activate(QWidget* window)
{
    // Activation is asynchronous. Waiting for it keeps later hover checks from racing, and qFatal
    // ends the run because a tool tip test on an inactive window could only fail.
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        qFatal("the window did not become active");
}

// How many lines a cell lays its text out in, as the grid's own delegate measures it.
int CellLines(QTableWidget* grid, int row, int column)
{
    // The local subclass re-exposes the protected initViewItemOption so its member pointer can be
    // taken and called on the real grid. This fills the option with the grid's own font, alignment
    // and wrapping settings.
    struct Peek : QTableWidget
    {
        using QTableWidget::initViewItemOption;
    };
    QStyleOptionViewItem option;
    (grid->*&Peek::initViewItemOption)(&option);
    const QModelIndex index = grid->model()->index(row, column);
    // With the cell's real rectangle in the option, the delegate's size hint accounts for wrapping
    // at that cell's width.
    option.rect = grid->visualRect(index);
    const int height = grid->itemDelegate()->sizeHint(option, index).height();
    // Integer division by one line's spacing turns the hinted height into a line count. For
    // example, 40 px with an 18 px spacing gives 2, while 30 px gives 1.
    return height / QFontMetrics(grid->item(row, column)->font()).lineSpacing();
}

// Counts the tool tip requests a widget receives.
class ToolTipRequests : public QObject
{
public:
    // The counter stays installed for its own lifetime; Qt drops an event filter when the
    // filtering object is destroyed.
    explicit ToolTipRequests(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    // Returning false lets each tool tip event go on to the widget, so the view's own tip handling
    // still runs after being counted.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip)
            ++count;
        return false;
    }
};

// Where a chart view shows the point of a series at a row with a value.
QPoint PointOnView(QChartView* view, int series, qreal row, qreal value)
{
    QChart* chart = view->chart();
    // Maps through three coordinate systems in turn: the series value to the chart's position, the
    // chart item to the scene, and the scene to the view's viewport. The result is a point a mouse
    // move can target.
    return view->mapFromScene(chart->mapToScene(chart->mapToPosition(QPointF(row, value), chart->series().at(series))));
}

QStringList RowLabels(RankChart* chart)
{
    // The chart's own row labels in data order, to compare with the labels actually drawn.
    QStringList labels;
    for (const auto& label : chart->data().rowLabels)
        labels << q(label);
    return labels;
}

// The period labels the chart shows under its plot, left to right.
QStringList ShownRowLabels(QChart* chart)
{
    std::vector<std::pair<qreal, QString>> found;
    // The scene y of the plot area's bottom edge. Texts that start at or below it are the axis
    // labels under the plot.
    const qreal below = chart->mapToScene(chart->plotArea().bottomLeft()).y();
    for (QGraphicsItem* item : chart->scene()->items()) {
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        // Skips hidden and empty texts and anything inside the legend, so legend entries never
        // count as period labels.
        if (!text || !text->isVisible() || text->toPlainText().isEmpty() || chart->legend()->isAncestorOf(text))
            continue;
        const QRectF place = text->sceneBoundingRect();
        // The one-pixel tolerance admits labels whose top lands on the edge after rounding.
        if (place.top() >= below - 1)
            found.emplace_back(place.center().x(), text->toPlainText());
    }
    // Scene items come back in stacking order, not by position. Sorting by centre x gives
    // left-to-right order to compare with the data's order.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList labels;
    for (const auto& [x, label] : found)
        labels << label;
    return labels;
}

} // namespace

// Each private slot is one test, and a slot ending in _data feeds rows to the slot of the same
// name. Most slots build their own fixture and window, so no browser state carries from one test
// to the next.
class TestPlanBrowser : public QObject
{
    Q_OBJECT

private slots:
    void pagingStaysWithinEachSourcesPages()
    {
        AppFixture app;
        auto window = OpenMainWindow(app);
        PlanBrowser& browser = window->planBrowser();
        // The first page arrives asynchronously; 65 filled cells mean it is complete.
        QTRY_COMPARE(FilledCells(window.get()), 65);
        const QString firstPage = Cell(window.get(), 0, 0);
        // On page 1 the previous link leaves the page as it is, so paging never drops below the
        // first page.
        ActivateLink(Find<QLabel>(window.get(), "previousPageLink"));
        QCOMPARE(browser.page(), 1);
        ActivateLink(Find<QLabel>(window.get(), "nextPageLink"));
        QCOMPARE(browser.page(), 2);
        // page() changes at once, but the cells follow the reply, so the check retries until a
        // different, non-empty first cell appears.
        QTRY_VERIFY(Cell(window.get(), 0, 0) != firstPage && !Cell(window.get(), 0, 0).isEmpty());
        ActivateLink(Find<QLabel>(window.get(), "nextPageLink"));
        // Source 1 has two pages: next on page 2 keeps page 2.
        QCOMPARE(browser.page(), 2);

        // Source 3: its own controls, three pages, names only in the cells.
        ChooseSource(window.get(), 2);
        QVERIFY(Find<QComboBox>(window.get(), "lineBox")->isVisible());
        for (const char* hidden : {"planListButton", "planRankingButton", "playRankingButton"})
            QVERIFY(!Find<QPushButton>(window.get(), hidden)->isVisible());
        QVERIFY(!Find<QComboBox>(window.get(), "playBox")->isVisible());
        // The last page link jumps straight to page 3 for this source.
        ActivateLink(Find<QLabel>(window.get(), "lastPageLink"));
        QCOMPARE(browser.page(), 3);
        ActivateLink(Find<QLabel>(window.get(), "nextPageLink"));
        QCOMPARE(browser.page(), 3);
        QTRY_VERIFY(!browser.giftPlanPaths().empty());
        QVERIFY(!Cell(window.get(), 0, 0).contains('|'));
        // The browser keeps one gift plan path per filled cell, so a clicked cell's index can find
        // its path.
        QCOMPARE(browser.giftPlanPaths().size(), std::size_t(FilledCells(window.get())));

        // The page is kept across a source change, but source 1 has no third page: its last one.
        ChooseSource(window.get(), 0);
        QCOMPARE(browser.page(), 2);
        QTRY_COMPARE(FilledCells(window.get()), 65);
        // A first cell differing from page 1's shows that page 2's list was loaded, not page 1's.
        QVERIFY(Cell(window.get(), 0, 0) != firstPage);
        // Neither the page clamp nor the source change raised a message box.
        QVERIFY(app.messages.messages().isEmpty());
    }

    void playRankingPagingPerSource()
    {
        AppFixture app;
        auto window = OpenMainWindow(app);
        PlanBrowser& browser = window->planBrowser();
        ChoosePlay(window.get(), "三星_");
        QCOMPARE(browser.listMode(), ListMode::PlayRanking);
        QVERIFY(!Cell(window.get(), 0, 0).contains('|'));
        QCOMPARE(browser.playPlanPaths().size(), std::size_t(FilledCells(window.get())));
        const QString first = Cell(window.get(), 0, 0);
        // The play ranking has one page here: next keeps page 1 and, as the busy channel shows,
        // sends no request.
        ActivateLink(Find<QLabel>(window.get(), "nextPageLink"));
        QVERIFY(!app.services->planService->sharedChannel().busy()); // no list asked for
        QCOMPARE(browser.page(), 1);
        QCOMPARE(browser.listMode(), ListMode::PlayRanking);
        QCOMPARE(Cell(window.get(), 0, 0), first);

        // On source 2 the same link moves on to page 2 of the plan list instead, so what next does
        // after a ranking depends on the source.
        ChooseSource(window.get(), 1);
        ChoosePlay(window.get(), "三星_");
        ActivateLink(Find<QLabel>(window.get(), "nextPageLink"));
        QCOMPARE(browser.page(), 2);
        QCOMPARE(browser.listMode(), ListMode::PlanList);
        QTRY_COMPARE(FilledCells(window.get()), 65);
    }

    void openingAPlanAndConvertingItAgreesWithTheTool()
    {
        AppFixture app;
        // At 10:03 the plans are past the span after a draw in which they answer 404, so the plan
        // shows waiting numbers.
        app.setClocks(At(10, 3, 0));
        auto window = OpenMainWindow(app);
        const QString play = ChoosePlay(window.get(), "三星_后三_杀1码");
        const QString cell = Cell(window.get(), 0, 0);
        ClickCell(window.get(), 0, 0);
        // The fetching notice naming the cell appears at once, before any reply.
        QVERIFY(Pane(window.get()).startsWith("正在获取［" + cell + "］计划，请稍候..."));
        QTRY_VERIFY(Pane(window.get()).contains("等待中...("));
        QCOMPARE(Label(window.get(), "currentPlanLabel"),
                 "当前所选计划：青岚排名计划1 -> 杀1码 -> " + cell.left(cell.indexOf('[')));
        QCOMPARE(Label(window.get(), "betCountLabel"), QString("共:0 注"));
        QTableWidgetItem* chosen = Grid(window.get())->item(0, 0);
        // The chosen cell is marked with an orange background and yellow text; the empty-cell
        // click below must leave this mark where it is.
        QCOMPARE(chosen->background().color(), QColor(255, 114, 0));
        QCOMPARE(chosen->foreground().color(), QColor(255, 255, 0));
        QTextCursor first(Find<QTextBrowser>(window.get(), "contentPane")->document());
        // charFormat reports the format of the character before the cursor, so moving one step
        // reads the pane's first character.
        first.movePosition(QTextCursor::NextCharacter);
        QCOMPARE(first.charFormat().foreground().color(), QColor(255, 0, 0));
        QCOMPARE(first.charFormat().fontPointSize(), 9.0);

        // An empty cell changes nothing, not even the highlight.
        const QString shown = Pane(window.get());
        ClickCell(window.get(), 12, 4);
        QCOMPARE(Pane(window.get()), shown);
        QCOMPARE(chosen->background().color(), QColor(255, 114, 0));

        QLabel* convert = Find<QLabel>(window.get(), "convertLink");
        QVERIFY(convert->isEnabled());
        // The numbers are taken before conversion replaces the pane. value() is used because a
        // waiting plan is expected to have numbers.
        const QString numbers = q(ExtractWaitingNumbers(s(shown)).value());
        ActivateLink(convert);
        // The command-line tool given the same play and numbers is the reference. The pane must
        // equal its trimmed output.
        const ToolRun tool = RunToolWith({"convert", play, numbers});
        QCOMPARE(tool.exitCode, 0);
        QCOMPARE(Pane(window.get()), tool.out.trimmed());
        // The bet count is the number of space-separated items the tool printed. For example, "123
        // 456 789" gives 3 and a label of "共:3 注".
        const int bets = int(tool.out.trimmed().split(' ').size());
        QCOMPARE(Label(window.get(), "betCountLabel"), QString("共:%1 注").arg(bets));
        QVERIFY(app.messages.messages().isEmpty());

        // A plan list's plan cannot be converted.
        QTest::mouseClick(Find<QPushButton>(window.get(), "planRankingButton"), Qt::LeftButton);
        // The link is disabled as soon as the button is clicked, before any list reply.
        QVERIFY(!convert->isEnabled());
    }

    void complimentaryPlanShowsItsChineseText()
    {
        AppFixture app;
        auto window = OpenMainWindow(app);
        // Source 3 lists complimentary plans, whose cells hold names only.
        ChooseSource(window.get(), 2);
        QTRY_VERIFY(!window->planBrowser().giftPlanPaths().empty());
        const QString cell = Cell(window.get(), 0, 0);
        ClickCell(window.get(), 0, 0);
        QTRY_VERIFY(Pane(window.get()).contains("计划名称："));
        QVERIFY(Pane(window.get()).contains("等待中...("));
        // Unlike the ranking case, the label carries the whole cell text and no play segment.
        QCOMPARE(Label(window.get(), "currentPlanLabel"), "当前所选计划：泓渊阁计划(赠送) -> " + cell);
        // Complimentary plans cannot be converted.
        QVERIFY(!Find<QLabel>(window.get(), "convertLink")->isEnabled());
    }

    void recomputedPlanSaysItIsUpdating_data()
    {
        // The same check runs for sources 1 and 2, which fetch plans differently.
        QTest::addColumn<int>("source");
        QTest::newRow("source 1") << 0;
        QTest::newRow("source 2") << 1;
    }

    void recomputedPlanSaysItIsUpdating()
    {
        QFETCH(int, source);
        AppFixture app;
        app.setClocks(At(10, 0, 35)); // the 10:00 draw came out at 10:00:30; plans answer 404 for 15 s
        auto window = OpenMainWindow(app);
        ChooseSource(window.get(), source);
        ChoosePlay(window.get(), "二星_");
        ClickCell(window.get(), 0, 0);
        // The pane shows the updating notice in place of a plan, and no message box is raised.
        QTRY_COMPARE(Pane(window.get()), QString("计划正在更新,请稍候重试..."));
        QVERIFY(app.messages.messages().isEmpty());
    }

    void refreshAfterADrawRepeatsUntilThePlanChanges()
    {
        AppFixture app;
        app.setClocks(At(10, 3, 0));
        auto window = OpenMainWindow(app);
        PlanBrowser& browser = window->planBrowser();
        ChoosePlay(window.get(), "二星_");
        ClickCell(window.get(), 0, 0);
        QTRY_VERIFY(Pane(window.get()).contains("等待中...("));
        const QString before = Pane(window.get());

        // A new draw starts the refresh timer at 5 s. The test drives the ticks itself through
        // tickRefresh, so the timer's own firing plays no part.
        emit window->newDrawAccepted(QStringLiteral("161201061"), QStringLiteral("12345"));
        QVERIFY(browser.refreshTimer().isActive());
        QCOMPARE(browser.refreshTimer().interval(), 5000);
        app.setClocks(At(10, 13, 0)); // the 10:10 draw is out and its plans recomputed
        // Seven ticks of 5 s are 35 s, still inside the quiet forty seconds, so the eighth tick is
        // the first to ask again.
        for (int tick = 1; tick <= 7; ++tick)
            browser.tickRefresh();
        QVERIFY(!app.services->planService->contentChannel().busy()); // quiet for the first forty seconds
        QCOMPARE(Pane(window.get()), before);
        browser.tickRefresh();
        // The fetching notice replaces the pane at once when the request is sent.
        QVERIFY(Pane(window.get()).contains("正在获取"));
        QTRY_VERIFY(Pane(window.get()).contains("等待中...("));
        QVERIFY(Pane(window.get()) != before);
        // A plan text that differs from before ends the refresh.
        QVERIFY(!browser.refreshTimer().isActive());

        // Nothing new: the same text does not stop the refresh.
        browser.startRefresh();
        for (int tick = 1; tick <= 8; ++tick)
            browser.tickRefresh();
        QTRY_VERIFY(Pane(window.get()).contains("等待中...("));
        QVERIFY(browser.refreshTimer().isActive()); // the text and the decision come together
    }

    void failedAndAbandonedRequests()
    {
        // 66 comma-separated names, one more than the grid's 65 cells. The overflow case at the
        // end expects the grid full and cell (12,4) holding "64", the 65th name.
        QByteArray tooMany = "<html><body>";
        for (int i = 0; i < 66; ++i)
            tooMany += (i ? "," : "") + QByteArray::number(i);
        FakeHttpServer second;
        second.add({"orders=0&page=2", 200, tooMany + "</body></html>", 0});
        // The first page of source 2, whose four names land in cells (0,0) to (0,3).
        second.add({"getjihuaname.asp", 200, "<html><body>slow,fast,broken,gone</body></html>", 0});
        // "slow" answers late, "fast" carries a <br> that must become a line break, "broken" has
        // no body element, and "gone" answers status 500.
        second.add({"jhname=slow", 200, "<html><body>slow plan text</body></html>", 400});
        second.add({"jhname=fast", 200, "<html><body>fast plan<br>text</body></html>", 0});
        second.add({"jhname=broken", 200, "<html>no body here</html>", 0});
        second.add({"jhname=gone", 500, "oops", 0});
        AppFixture app;
        app.settings->set(SettingKeys::SecondPlanServer, second.url());
        app.services->planService = std::make_unique<net::PlanServiceClient>(PlanServiceConfigFrom(*app.settings));
        auto window = OpenMainWindow(app);
        ChooseSource(window.get(), 1);
        // Waiting for the fourth name means the whole first page has been laid out.
        QTRY_COMPARE(Cell(window.get(), 0, 3), QString("gone"));

        // A second click while the first is pending: the first request is abandoned. The second
        // click waits until the first request has reached the server, whose late answer must then
        // change nothing.
        ClickCell(window.get(), 0, 0);
        // The second click waits until the server has seen the slow request, so the abandoning
        // happens after that request is really out.
        QTRY_VERIFY(std::ranges::any_of(second.targets(),
                                        [](const QByteArray& target) { return target.contains("jhname=slow"); }));
        ClickCell(window.get(), 0, 1);
        QTRY_COMPARE(Pane(window.get()), QString("fast plan\ntext"));
        const auto slowAnswered = [&] {
            return std::ranges::any_of(second.answered(),
                                       [](const QByteArray& target) { return target.contains("jhname=slow"); });
        };
        // Waiting for the slow answer and then finding the fast plan still shown proves that the
        // abandoned reply is dropped, not applied late.
        QTRY_VERIFY(slowAnswered());
        QCOMPARE(Pane(window.get()), QString("fast plan\ntext"));
        QVERIFY(app.messages.messages().isEmpty());

        // Another status than 200 or 404 keeps the waiting text.
        QSignalSpy read(&window->planBrowser(), &PlanBrowser::planReplyRead);
        ClickCell(window.get(), 0, 3);
        QTRY_COMPARE(read.count(), 1);
        QVERIFY(Pane(window.get()).startsWith("正在获取［gone］"));
        QVERIFY(app.messages.messages().isEmpty());

        // A malformed reply: the pane is emptied and the failure shown.
        ClickCell(window.get(), 0, 2);
        QTRY_COMPARE(app.messages.messages().size(), 1);
        QCOMPARE(app.messages.last().title, QString("错误"));
        QCOMPARE(app.messages.last().icon, MessageIcon::Error);
        // The error text ends with a blank line and a hint to ask for the plan names again.
        QVERIFY(app.messages.last().text.endsWith("\r\n\r\n请点击计划玩法排名按钮重新尝试获取计划名称。"));
        QCOMPARE(Pane(window.get()), QString());
        QCOMPARE(Label(window.get(), "betCountLabel"), QString("共:0 注"));

        // A list longer than the grid fills the grid and says so.
        ActivateLink(Find<QLabel>(window.get(), "nextPageLink"));
        QTRY_COMPARE(app.messages.messages().size(), 2);
        QCOMPARE(app.messages.last().title, QString("错误"));
        QCOMPARE(FilledCells(window.get()), 65);
        // The first 65 names fill the grid, so the last cell holds "64" and the 66th name, "65",
        // is left out.
        QCOMPARE(Cell(window.get(), 12, 4), QString("64"));
    }

    void hostilePlanTextKeepsTheWindowAnswering_data()
    {
        // Replies under the 8 MB cap that the pane cannot lay out whole in time.
        const int cap = 8 * 1024 * 1024 - 4096;
        QTest::addColumn<QByteArray>("plan");
        QTest::newRow("one 1 MB line") << "161201-047期 等待中...(1/3)【" + QByteArray(1024 * 1024, '3') + "】";
        QByteArray longLines;
        // Each step adds 64 KB of digits plus "<br>", that is 65540 bytes, and the loop stops once
        // the size reaches cap - 70000. The total therefore stays below cap - 70000 + 65540 = cap
        // - 4460.
        while (longLines.size() < cap - 70000)
            longLines += QByteArray(64 * 1024, '7') + "<br>";
        QTest::newRow("8 MB of 64 KB lines") << longLines;
        QByteArray shortLines;
        // Each short line is well under 100 bytes, so the loop ends below the cap.
        while (shortLines.size() < cap - 100)
            shortLines += "161201-046期 【5】 开:80317 中<br>";
        QTest::newRow("8 MB of short lines") << shortLines;
    }

    void hostilePlanTextKeepsTheWindowAnswering()
    {
        QFETCH(QByteArray, plan);
        FakeHttpServer second;
        // Only the first plan, "cut", carries the hostile text; "huge" is left empty for this
        // test.
        AddTwoPlays(second, plan, "");
        AppFixture app;
        UseSecondServer(app, second);
        auto window = OpenMainWindow(app);
        ChooseSource(window.get(), 1);
        QTRY_COMPARE(Cell(window.get(), 0, 0), QString("cut"));

        // The pause object measures the longest stretch between start and finish in which the
        // event loop did not turn, which is what the log line reports.
        EventLoopPause pause;
        pause.start();
        ClickCell(window.get(), 0, 0);
        // Reading and laying out several megabytes may take a while, so the pane is given 30 s to
        // leave its fetching notice.
        QTRY_VERIFY_WITH_TIMEOUT(!Pane(window.get()).startsWith("正在获取"), 30000);
        QVERIFY(pause.finish());
        qInfo("longest pause while a %lld KB plan was read and shown: %lld ms", qlonglong(plan.size() / 1024),
              qlonglong(pause.longestMs()));
        QVERIFY2(pause.longestMs() <= kAnswerBudgetMs, qPrintable(QString::number(pause.longestMs())));

        // Shown cut, each cut marked; nothing reported.
        const QString shown = Pane(window.get());
        // The pane holds at most kPaneMaxChars plus two characters and ends with an ellipsis. Each
        // line is at most kPaneLineChars plus one character, so the cut is made per line as well
        // as overall.
        QVERIFY(shown.size() <= qsizetype(kPaneMaxChars + 2));
        QVERIFY(shown.endsWith(QString("…")));
        for (const QString& line : shown.split('\n'))
            QVERIFY(line.size() <= qsizetype(kPaneLineChars + 1));
        QVERIFY(app.messages.messages().isEmpty());
    }

    // An 8 MB plan replaced by a short one leaves nothing of it allocated: not the last text the
    // refresh compared, nor the pane's whole text, nor the reply (it kept 59 MB).
    void aReplacedHugePlanIsReleased()
    {
        QByteArray lines;
        while (lines.size() < 8 * 1024 * 1024 - 4096 - 100)
            lines += "161201-046期 【5】 开:80317 中<br>";
        const QByteArray small = "161201-047期 等待中...(1/3)【3】";
        FakeHttpServer second;
        AddTwoPlays(second, lines, small);
        AppFixture app;
        UseSecondServer(app, second);
        auto window = OpenMainWindow(app);
        ChooseSource(window.get(), 1);
        QTRY_COMPARE(Cell(window.get(), 0, 0), QString("cut"));
        // Clicks a cell, waits until the pane starts with the expected period, then flushes
        // deferred deletions five times with 20 ms waits so that freed replies and worker results
        // are gone before the heap is read.
        const auto showCell = [&](int column, const QString& start) {
            ClickCell(window.get(), 0, column);
            QTRY_VERIFY_WITH_TIMEOUT(Pane(window.get()).startsWith(start), 30000);
            // Replies and workers' results are deleted later; the pane lays out on the next turns.
            for (int i = 0; i < 5; ++i) {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QTest::qWait(20);
            }
        };
        // The small plan is shown first so that the baseline already includes whatever one shown
        // plan, its reply and the pane keep.
        showCell(1, "161201-047期");
        const long long before = HeapInUseBytes();
        // HeapInUseBytes gives 0 where the allocator reports nothing, and then the test is skipped
        // instead of passing on a meaningless difference.
        if (before == 0)
            QSKIP("the allocator does not tell what it holds");
        showCell(0, "161201-046期");
        showCell(1, "161201-047期");
        // After the huge plan and then the small one again, the heap must be within 2 MB of a
        // baseline taken with the same small plan shown.
        const long long retained = HeapInUseBytes() - before;
        qInfo("an 8 MB plan shown and replaced left %lld KB allocated", retained / 1024);
        QVERIFY2(retained < 2 * 1024 * 1024, qPrintable(QStringLiteral("%1 KB").arg(retained / 1024)));
    }

    void conversionReadsTheWholePlanAndQuotesItShort()
    {
        // The waiting numbers stand after the pane's cut; a megabyte of numbers is no grid.
        const QByteArray cut = "161201-047期 等待中...(1/3)" + QByteArray(kPaneLineChars, '.') +
                               "【3】<br>161201-046期 【5】 开:80317 中";
        const QByteArray huge = "161201-047期 等待中...(1/3)【" + QByteArray(1024 * 1024, '3') + "】";
        FakeHttpServer second;
        AddTwoPlays(second, cut, huge);
        AppFixture app;
        UseSecondServer(app, second);
        auto window = OpenMainWindow(app);
        ChooseSource(window.get(), 1);
        QTRY_COMPARE(Cell(window.get(), 0, 0), QString("cut"));
        QLabel* convert = Find<QLabel>(window.get(), "convertLink");

        ChoosePlay(window.get(), "二星_");
        ClickCell(window.get(), 0, 0);
        QTRY_VERIFY(Pane(window.get()).contains("等待中...("));
        QVERIFY(!Pane(window.get()).contains("【3】"));
        ActivateLink(convert);
        const ToolRun tool = RunToolWith({"convert", "二星_后二_杀1码_3期_1", "3"});
        QCOMPARE(Pane(window.get()), tool.out.trimmed());
        // The tool's output for play two-star and number "3" gives 81 bets, and the label must
        // agree with it.
        QCOMPARE(Label(window.get(), "betCountLabel"), QString("共:81 注"));
        QVERIFY(app.messages.messages().isEmpty());

        ChoosePlay(window.get(), "三星_");
        ClickCell(window.get(), 0, 1);
        QTRY_VERIFY(Pane(window.get()).contains("等待中...("));
        const QString shown = Pane(window.get());
        EventLoopPause pause;
        pause.start();
        // The huge plan's megabyte of numbers is refused with a message, and the window must keep
        // turning meanwhile.
        ActivateLink(convert);
        QTRY_COMPARE(app.messages.messages().size(), 1);
        QVERIFY(pause.finish());
        qInfo("longest pause while a 1 MB number text was refused: %lld ms", qlonglong(pause.longestMs()));
        QVERIFY(pause.longestMs() <= kAnswerBudgetMs);
        QCOMPARE(app.messages.last().title, QString("错误"));
        // The refusal quotes the numbers' start with an ellipsis and stays under 200 characters,
        // so a megabyte is never echoed into a dialog.
        QVERIFY2(app.messages.last().text.size() < 200, qPrintable(app.messages.last().text.left(300)));
        QVERIFY(app.messages.last().text.contains("333…"));
        QCOMPARE(Pane(window.get()), shown);
    }

    // A multiple of 8 MB (under the page cap): refused at once with the conversion's message,
    // counted off the window's thread without a copy per place (it froze the window 3.5-4 s and
    // took RSS from 61 to 770 MB); a longer but acceptable one is converted there too, and gives
    // what the tool gives.
    void hugeMultipleIsRefusedWithoutFreezing()
    {
        const QByteArray head = QStringLiteral("161201-047期 等待中...(1/3)【").toUtf8();
        // The head plus enough '3' digits makes the body 8 MB less 4096 bytes, and the closing
        // bracket ends the numbers.
        const QByteArray huge = head + QByteArray(8 * 1024 * 1024 - 4096 - head.size(), '3') + "】";
        QByteArray numbers;
        // 300 digits cycling through (i * 7) % 10, that is 0, 7, 4, 1, 8, 5, 2, 9, 6, 3 and again,
        // for the acceptable longer plan.
        for (int i = 0; i < 300; ++i)
            numbers += char('0' + (i * 7) % 10);
        const QByteArray longer = head + numbers + "】";
        FakeHttpServer second;
        second.add({"orders=0", 200, "<html><body>cut,huge</body></html>", 0});
        second.add({"orders=2", 200, "<html><body>二星_后二_复式6码_3期_1,四星_后四_复式9码_3期_1</body></html>", 0});
        second.add({"orders=3", 200, "<html><body>cut|/a,huge|/b</body></html>", 0});
        second.add({"jhname=cut", 200, "<html><body>" + longer + "</body></html>", 0});
        second.add({"jhname=huge", 200, "<html><body>" + huge + "</body></html>", 0});
        AppFixture app;
        UseSecondServer(app, second);
        auto window = OpenMainWindow(app);
        ChooseSource(window.get(), 1);
        QTRY_COMPARE(Cell(window.get(), 0, 0), QString("cut"));
        QLabel* convert = Find<QLabel>(window.get(), "convertLink");

        ChoosePlay(window.get(), "四星_");
        ClickCell(window.get(), 0, 1);
        QTRY_VERIFY_WITH_TIMEOUT(Pane(window.get()).contains("等待中...("), 30000);
        const QString shown = Pane(window.get());
        EventLoopPause pause;
        // PeakGrowthMb runs the block and returns how many MB memory rose at its peak, so the
        // refusal's cost is measured as well as its speed.
        const long growth = PeakGrowthMb([&] {
            pause.start();
            ActivateLink(convert);
            (void)QTest::qWaitFor([&] { return !app.messages.messages().isEmpty(); }, 60000);
            QVERIFY(pause.finish());
        });
        qInfo("an 8 MB multiple was refused: the window stood still %lld ms at most, %ld MB added",
              qlonglong(pause.longestMs()), growth);
        QCOMPARE(app.messages.messages().size(), 1);
        // The four-star play over 8 MB of digits would exceed the 1000000-bet limit the message
        // names, so it is refused outright.
        QCOMPARE(app.messages.last().text, QString("号码文本会产生超过 1000000 注，无法转换"));
        QVERIFY2(pause.longestMs() <= kAnswerBudgetMs, qPrintable(QString::number(pause.longestMs())));
        QVERIFY2(growth < kWindowMemoryBudgetMb, qPrintable(QStringLiteral("%1 MB").arg(growth)));
        // A refused conversion leaves the plan text in the pane.
        QCOMPARE(Pane(window.get()), shown);

        ChoosePlay(window.get(), "二星_");
        ClickCell(window.get(), 0, 0);
        QTRY_VERIFY(Pane(window.get()).contains("等待中...("));
        ActivateLink(convert);
        const ToolRun tool = RunToolWith({"convert", "二星_后二_复式6码_3期_1", q(numbers.toStdString())});
        QCOMPARE(tool.exitCode, 0);
        QTRY_COMPARE(Pane(window.get()), tool.out.trimmed());
        // The expected count is 300 squared, 90000, for 300 numbers on a two-position play, and it
        // must match the tool's list.
        QCOMPARE(Label(window.get(), "betCountLabel"), QString("共:90000 注"));
        QCOMPARE(app.messages.messages().size(), 1);
    }

    // A short multiple that stands for many bets: counted first and converted off the window's
    // thread (a hundred digits froze it 1.4-2.5 s and added 175 MB), shown as a bounded view of the
    // list, and counted right whatever the characters (85 CJK characters were "共:0 注").
    void bigMultipleConvertedWithoutFreezing_data()
    {
        QTest::addColumn<QString>("numbers");
        QTest::addColumn<QString>("count");
        QString digits;
        for (int i = 0; i < 100; ++i)
            digits += QChar('0' + i % 10);
        // The expected counts equal the number of characters raised to the play's three positions:
        // 100^3 = 1000000 and 85^3 = 614125.
        QTest::newRow("100 digits") << digits << "共:1000000 注";
        QTest::newRow("85 CJK characters") << QString(85, QChar(0x4E2D)) << "共:614125 注";
    }
    void bigMultipleConvertedWithoutFreezing()
    {
        QFETCH(QString, numbers);
        QFETCH(QString, count);
        const QString play = "三星_后三_复式9码_3期_1";
        const QByteArray plan = QStringLiteral("161201-047期 等待中...(1/3)【%1】").arg(numbers).toUtf8();
        FakeHttpServer second;
        second.add({"orders=0", 200, "<html><body>big</body></html>", 0});
        second.add({"orders=2", 200, "<html><body>" + play.toUtf8() + "</body></html>", 0});
        second.add({"orders=3", 200, "<html><body>big|/a</body></html>", 0});
        second.add({"jhname=big", 200, "<html><body>" + plan + "</body></html>", 0});
        AppFixture app;
        UseSecondServer(app, second);
        auto window = OpenMainWindow(app);
        ChooseSource(window.get(), 1);
        QTRY_COMPARE(Cell(window.get(), 0, 0), QString("big"));
        ChoosePlay(window.get(), "三星_");
        ClickCell(window.get(), 0, 0);
        QTRY_VERIFY(Pane(window.get()).contains("等待中...("));

        EventLoopPause pause;
        const long growth = PeakGrowthMb([&] {
            pause.start();
            ActivateLink(Find<QLabel>(window.get(), "convertLink"));
            (void)QTest::qWaitFor([&] { return Label(window.get(), "betCountLabel") == count; }, 60000);
            QVERIFY(pause.finish());
        });
        qInfo("a multiple of %lld characters converted: the window stood still %lld ms at most, %ld MB added",
              qlonglong(numbers.size()), qlonglong(pause.longestMs()), growth);
        QCOMPARE(Label(window.get(), "betCountLabel"), count);
        QVERIFY2(pause.longestMs() <= kAnswerBudgetMs, qPrintable(QString::number(pause.longestMs())));
        QVERIFY2(growth < kWindowMemoryBudgetMb, qPrintable(QStringLiteral("%1 MB").arg(growth)));
        QVERIFY(app.messages.messages().isEmpty());
        // The list's start as the conversion gives it, cut where the view ends.
        const QString bets = q(ConvertPlanToBets(s(play), s(numbers)).value());
        const QString shown = Pane(window.get());
        // The pane shows a bounded view: under 20000 characters for a list of up to a million
        // bets.
        QVERIFY(shown.size() < 20000);
        QVERIFY(shown.endsWith(QStringLiteral("…")));
        QVERIFY(bets.startsWith(shown.chopped(1)));
    }

    void conversionUsesThePlayOfThePlanShown()
    {
        AppFixture app;
        app.setClocks(At(10, 3, 0));
        auto window = OpenMainWindow(app);
        const QString play = ChoosePlay(window.get(), "三星_后三_杀1码");
        ClickCell(window.get(), 0, 0);
        QTRY_VERIFY(Pane(window.get()).contains("等待中...("));
        // The numbers are read while the three-star plan is in the pane, before another play is
        // chosen.
        const QString numbers = q(ExtractWaitingNumbers(s(Pane(window.get()))).value());

        // Another play chosen, its ranking shown, the plan of the first one still in the pane.
        ChoosePlay(window.get(), "二星_后二_杀1码");
        // The box now names the two-star play, but conversion must use the play of the plan still
        // shown.
        QVERIFY(Find<QComboBox>(window.get(), "playBox")->currentText() != play);
        ActivateLink(Find<QLabel>(window.get(), "convertLink"));
        const ToolRun tool = RunToolWith({"convert", play, numbers});
        QCOMPARE(tool.exitCode, 0);
        QCOMPARE(Pane(window.get()), tool.out.trimmed());
        // Each bet of a three-star play has three characters, so the first item's length proves
        // which play was used.
        QCOMPARE(Pane(window.get()).split(' ').first().size(), 3);
        QVERIFY(app.messages.messages().isEmpty());
    }

    void conversionRefusesATextWithoutAWaitingPlan()
    {
        AppFixture app;
        app.setClocks(At(10, 0, 35)); // plans answer 404 for a while after the 10:00 draw
        auto window = OpenMainWindow(app);
        QLabel* convert = Find<QLabel>(window.get(), "convertLink");
        ChoosePlay(window.get(), "二星_");
        ClickCell(window.get(), 0, 0);
        QTRY_COMPARE(Pane(window.get()), QString("计划正在更新,请稍候重试..."));
        // The link stays enabled on a notice; the refusal happens only when it is activated.
        QVERIFY(convert->isEnabled());
        ActivateLink(convert);
        // The refusal is recorded at once, without waiting for the event loop.
        QCOMPARE(app.messages.messages().size(), 1);
        QCOMPARE(app.messages.last().title, QString("提示"));
        QCOMPARE(app.messages.last().icon, MessageIcon::Information);
        QCOMPARE(app.messages.last().text, q(kNoWaitingPlanMessage));
        QCOMPARE(Pane(window.get()), QString("计划正在更新,请稍候重试..."));

        // Converted once, the bets are not converted again.
        app.setClocks(At(10, 3, 0));
        ClickCell(window.get(), 0, 0);
        QTRY_VERIFY(Pane(window.get()).contains("等待中...("));
        ActivateLink(convert);
        const QString bets = Pane(window.get());
        const QString count = Label(window.get(), "betCountLabel");
        QVERIFY(count != "共:0 注");
        QCOMPARE(app.messages.messages().size(), 1);
        // The pane now holds bets, not a waiting plan, so a second activation is refused with the
        // same message and leaves the bets and the count as they were.
        ActivateLink(convert);
        QCOMPARE(app.messages.messages().size(), 2);
        QCOMPARE(app.messages.last().text, q(kNoWaitingPlanMessage));
        QCOMPARE(Pane(window.get()), bets);
        QCOMPARE(Label(window.get(), "betCountLabel"), count);
    }

    void refreshFailsQuietlyWhileTheServerIsDown()
    {
        AppFixture app;
        app.setClocks(At(10, 3, 0));
        auto window = OpenMainWindow(app);
        PlanBrowser& browser = window->planBrowser();
        ChoosePlay(window.get(), "二星_");
        ClickCell(window.get(), 0, 0);
        QTRY_VERIFY(Pane(window.get()).contains("等待中...("));

        // The plan service goes away after the draw.
        app.service->stop();
        emit window->newDrawAccepted(QStringLiteral("161201025"), QStringLiteral("12345"));
        // Seven ticks stay in the quiet forty seconds, so each of the three rounds below sends one
        // request and fails against the stopped server.
        for (int tick = 1; tick <= 7; ++tick)
            browser.tickRefresh();
        for (int round = 0; round < 3; ++round) {
            browser.tickRefresh();
            // A failed refresh writes its failure into the pane instead of raising a message box.
            QTRY_VERIFY(Pane(window.get()).startsWith("刷新计划未成功："));
        }
        QVERIFY(app.messages.messages().isEmpty());
        // Failures do not end the refresh; the timer keeps running until a changed plan arrives.
        QVERIFY(browser.refreshTimer().isActive());

        // The user's own click still says what went wrong.
        ClickCell(window.get(), 0, 0);
        QTRY_COMPARE(app.messages.messages().size(), 1);
        QCOMPARE(app.messages.last().title, QString("错误"));
        // A click's failure raises a message and empties the pane, unlike the refresh's quiet
        // note.
        QCOMPARE(Pane(window.get()), QString());
    }

    void aPlanAndAPageOnTheirWayBothArrive()
    {
        FakeHttpServer second;
        // Every reply is delayed, so the plan and the page requests overlap in flight.
        second.add({"orders=0&page=1", 200, "<html><body>slow,other</body></html>", 300});
        second.add({"orders=0&page=2", 200, "<html><body>second page</body></html>", 300});
        second.add({"jhname=slow", 200, "<html><body>slow plan text</body></html>", 300});
        AppFixture app;
        UseSecondServer(app, second);
        auto window = OpenMainWindow(app);
        PlanBrowser& browser = window->planBrowser();
        ChooseSource(window.get(), 1);
        QTRY_COMPARE(Cell(window.get(), 0, 0), QString("slow"));

        // A page asked for while a plan is on its way: both arrive.
        ClickCell(window.get(), 0, 0);
        // The page is asked for while the plan is still on its way, and neither request may cancel
        // the other.
        ActivateLink(Find<QLabel>(window.get(), "nextPageLink"));
        QTRY_COMPARE(Pane(window.get()), QString("slow plan text"));
        QTRY_COMPARE(Cell(window.get(), 0, 0), QString("second page"));
        QCOMPARE(browser.page(), 2);

        // The refresh after a draw does not abandon a page on its way.
        emit window->newDrawAccepted(QStringLiteral("161201025"), QStringLiteral("12345"));
        for (int tick = 1; tick <= 7; ++tick)
            browser.tickRefresh();
        // The first page is requested just before the eighth tick, which is the first to fetch the
        // plan again, so both requests are out together.
        ActivateLink(Find<QLabel>(window.get(), "firstPageLink"));
        browser.tickRefresh();
        QTRY_COMPARE(Cell(window.get(), 0, 0), QString("slow"));
        QCOMPARE(browser.page(), 1);
        QCOMPARE(Cell(window.get(), 0, 1), QString("other"));
        QVERIFY(app.messages.messages().isEmpty());
    }

    void extractionFillsTheIntersectionWindowsEmptySets()
    {
        AppFixture app;
        auto window = OpenMainWindow(app);
        auto* pane = Find<QTextBrowser>(window.get(), "contentPane");
        TextContextMenu& menu = window->textMenu();
        // The extract action is found by its object name in the context menu.
        QAction* extract = menu.menu()->findChild<QAction*>(QStringLiteral("menuJiaoJi"));
        for (const char* text : {"01 02 03", "03 04"}) {
            pane->setPlainText(QString::fromLatin1(text));
            pane->selectAll();
            // Enabled states are computed on request, so they are updated after the selection is
            // changed in code.
            menu.updateEnabledStates();
            QVERIFY(extract->isEnabled());
            // Each extraction fills the next empty set: the first text goes to set 0 and the
            // second to set 1.
            extract->trigger();
        }
        auto* intersection = qobject_cast<IntersectionWindow*>(window->toolWindow(ToolWindow::Intersection));
        QVERIFY(intersection);
        QCOMPARE(intersection->setEdit(0)->toPlainText(), QString("01 02 03"));
        QCOMPARE(intersection->setEdit(1)->toPlainText(), QString("03 04"));
        QCOMPARE(intersection->setEdit(2)->toPlainText(), QString());
        // Sets 2 to 14 are filled too, so all fifteen are taken.
        for (int i = 2; i < 15; ++i)
            intersection->setEdit(i)->setPlainText(QStringLiteral("11"));
        pane->setPlainText(QStringLiteral("99"));
        pane->selectAll();
        extract->trigger(); // all fifteen filled: the window opens and no set changes
        for (int i = 2; i < 15; ++i)
            QCOMPARE(intersection->setEdit(i)->toPlainText(), QString("11"));
        intersection->close();
    }

    void contextMenuFollowsThePane()
    {
        AppFixture app;
        auto window = OpenMainWindow(app);
        auto* pane = Find<QTextBrowser>(window.get(), "contentPane");
        TextContextMenu& menu = window->textMenu();
        pane->setPlainText(QStringLiteral("01\n02 03"));
        QCOMPARE(Label(window.get(), "betCountLabel"), QString("共:0 注"));

        // The right button's release opens it; nothing selected.
        QTest::mouseRelease(pane->viewport(), Qt::RightButton, {}, QPoint(5, 5));
        QTRY_VERIFY(menu.menu()->isVisible());
        const auto item = [&](const char* name) { return menu.menu()->findChild<QAction*>(QString::fromLatin1(name)); };
        QVERIFY(item("menuSelectAll")->isEnabled());
        QVERIFY(!item("menuCopy")->isEnabled());
        QVERIFY(!item("menuDanShi")->isEnabled());
        QVERIFY(!item("menuJiaoJi")->isEnabled());
        menu.menu()->hide();

        // Select all gives a selection, which enables copy once the states are updated.
        item("menuSelectAll")->trigger();
        menu.updateEnabledStates();
        QVERIFY(item("menuCopy")->isEnabled());
        QString sent;
        // The handler takes the extracted text in place of the intersection window, so the cleaned
        // text can be read directly.
        window->setIntersectionHandler([&sent](const QString& cleaned) { sent = cleaned; });
        menu.updateEnabledStates();
        QVERIFY(item("menuJiaoJi")->isEnabled());
        item("menuJiaoJi")->trigger();
        QCOMPARE(sent, QString("0102 03")); // the line break joins 01 and 02

        pane->setPlainText(QStringLiteral("01 计划"));
        pane->selectAll();
        item("menuJiaoJi")->trigger();
        // Text other than digits and separators is refused with a notice, not sent to the handler.
        QCOMPARE(app.messages.last().text, QString("所选文本含有其他非数字字符，不能完成操作。"));
        QCOMPARE(app.messages.last().title, QString("提示"));

        // The first size action resets the pane to 9 points; two steps up reach 10, so each step
        // is half a point.
        item("menuFontSize0")->trigger();
        QCOMPARE(menu.fontSize(), 9.0);
        item("menuFontSize1")->trigger();
        item("menuFontSize1")->trigger();
        QCOMPARE(menu.fontSize(), 10.0);
        // The selection made above is gone after the size changes.
        QVERIFY(!pane->textCursor().hasSelection());
        for (int i = 0; i < 30; ++i)
            item("menuFontSize2")->trigger();
        // Thirty steps down run past the limit and stop at kMinimumFontSize.
        QCOMPARE(menu.fontSize(), TextContextMenu::kMinimumFontSize);
    }

    // A plan list entry of megabytes is shown cut, kept whole, and never stops the window.
    void hugeListEntryKeepsTheWindowAnswering()
    {
        // Four CJK characters followed by 8,000,000 'x', which later makes a name of 8,000,004
        // characters.
        QByteArray huge = "前二单式";
        huge += QByteArray(8 * 1000 * 1000, 'x');
        FakeHttpServer server;
        server.add({"orders=0&page=2", 200, "甲," + huge + ",丙", 0});
        server.add({"getjihuaname.asp", 200, "甲,乙,丙", 0});
        AppFixture app;
        app.settings->set(SettingKeys::PlanServer, server.url());
        app.services->planService = std::make_unique<net::PlanServiceClient>(PlanServiceConfigFrom(*app.settings));
        auto window = OpenMainWindow(app);
        // The first page comes from the getjihuaname.asp entry; the huge name only arrives on page
        // 2.
        QTRY_COMPARE(Cell(window.get(), 0, 1), QString("乙"));
        QTableWidget* grid = Grid(window.get());
        Activate(window.get());

        EventLoopPause pause;
        pause.start();
        ActivateLink(Find<QLabel>(window.get(), "nextPageLink"));
        QTRY_VERIFY_WITH_TIMEOUT(Cell(window.get(), 0, 1).startsWith("前二单式"), 20000);
        // The repaint forces the huge cell to be painted inside the measured span.
        grid->viewport()->repaint();
        const QRect cell = grid->visualItemRect(grid->item(0, 1));
        QTest::mouseMove(grid->viewport(), cell.center());
        QTRY_VERIFY(ShownToolTip().startsWith("前二单式"));
        QVERIFY(pause.finish());
        const qint64 longestGap = pause.longestMs();
        qInfo("longest pause while an 8 MB plan name was listed and shown: %lld ms", qlonglong(longestGap));
        QVERIFY2(longestGap <= kAnswerBudgetMs, qPrintable(QStringLiteral("the window stood still for %1 ms").arg(longestGap)));

        // The cell shows at most 40 characters and its tip at most 210, while the item's UserRole
        // keeps the whole name of 4 + 8,000,000 characters.
        QVERIFY(Cell(window.get(), 0, 1).size() <= 40);
        QVERIFY(ShownToolTip().size() <= 210);
        QCOMPARE(grid->item(0, 1)->data(Qt::UserRole).toString().size(), qsizetype(4 + 8 * 1000 * 1000));
        QCOMPARE(Cell(window.get(), 0, 2), QString("丙"));
        QVERIFY(app.messages.messages().isEmpty());
    }

    // Clicking that entry asks for nothing (no server takes a name of megabytes), says so in a
    // message, and never stops the window; the pane and the label show the name bounded.
    void clickingAHugeListEntryKeepsTheWindowAnswering()
    {
        QByteArray huge = "前二单式";
        huge += QByteArray(8 * 1000 * 1000, 'x');
        FakeHttpServer server;
        server.add({"orders=0&page=2", 200, "甲," + huge + ",丙", 0});
        server.add({"getjihuaname.asp", 200, "甲,乙,丙", 0});
        AppFixture app;
        app.settings->set(SettingKeys::PlanServer, server.url());
        app.services->planService = std::make_unique<net::PlanServiceClient>(PlanServiceConfigFrom(*app.settings));
        auto window = OpenMainWindow(app);
        QTRY_COMPARE(Cell(window.get(), 0, 1), QString("乙"));
        ActivateLink(Find<QLabel>(window.get(), "nextPageLink"));
        QTRY_VERIFY_WITH_TIMEOUT(Cell(window.get(), 0, 1).startsWith("前二单式"), 20000);
        // The request count before the click. The same count afterwards proves that the click sent
        // nothing.
        const int asked = static_cast<int>(server.targets().size());

        EventLoopPause pause;
        pause.start();
        ClickCell(window.get(), 0, 1);
        QTRY_COMPARE(app.messages.messages().size(), 1);
        QVERIFY(pause.finish());
        const qint64 longestGap = pause.longestMs();
        qInfo("longest pause while an 8 MB plan name was clicked: %lld ms", qlonglong(longestGap));
        QVERIFY2(longestGap <= kAnswerBudgetMs, qPrintable(QStringLiteral("the window stood still for %1 ms").arg(longestGap)));

        QCOMPARE(app.messages.last().title, QString("错误"));
        QVERIFY2(app.messages.last().text.startsWith("计划名称过长，无法获取该计划。"), qPrintable(app.messages.last().text.left(300)));
        QCOMPARE(static_cast<int>(server.targets().size()), asked);
        // The label and the pane each show the name bounded to 80 characters.
        QVERIFY(Label(window.get(), "currentPlanLabel").size() <= 80);
        QVERIFY(Pane(window.get()).size() <= 80);
    }

    // A narrow cell gives up the plan's name before a ranking's rate.
    void fittingAnEntryKeepsTheRate_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("widthInRates"); // the cell's width, in widths of "[80.0%]"
        QTest::addColumn<QString>("shownStart");
        QTest::addColumn<QString>("shownEnd");
        QTest::newRow("room for all") << "前三杀1码-天枢[80.0%]" << 6 << "前三杀1码-天枢" << "[80.0%]";
        QTest::newRow("name cut, rate whole") << "前三杀1码-天枢[80.0%]" << 2 << "前" << "…[80.0%]";
        QTest::newRow("room for the rate only") << "前三杀1码-天枢[80.0%]" << 1 << "" << "[80.0%]";
        QTest::newRow("no rate: cut at the end") << "前二单式6x6-天枢甲乙丙丁" << 2 << "前二" << "…";
    }
    void fittingAnEntryKeepsTheRate()
    {
        QFETCH(QString, entry);
        QFETCH(int, widthInRates);
        QFETCH(QString, shownStart);
        QFETCH(QString, shownEnd);
        const QFontMetrics metrics(QApplication::font());
        // The width is a multiple of the rate's advance: one multiple fits only the rate, two fit
        // a start of the name plus an ellipsis and the rate, and six fit everything.
        const int width = widthInRates * metrics.horizontalAdvance(QStringLiteral("[80.0%]"));
        const QString shown = FitGridEntry(entry, metrics, width);
        QVERIFY2(shown.startsWith(shownStart) && shown.endsWith(shownEnd), qPrintable(shown));
        // Whatever is cut, the shown text never exceeds the width it was fitted to.
        QVERIFY2(metrics.horizontalAdvance(shown) <= width, qPrintable(shown));
    }

    // Every cell keeps to one line, and its tip tells the whole name and a ranking's rate.
    void cellsShowOneLineAndTipTheWholeNameAndRate()
    {
        AppFixture app;
        app.setClocks(At(10, 3, 0));
        auto window = OpenMainWindow(app);
        Activate(window.get());
        QTest::mouseClick(Find<QPushButton>(window.get(), "planRankingButton"), Qt::LeftButton);
        // Ranking entries carry a rate in brackets, so a '[' in the first cell means the ranking
        // has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(Cell(window.get(), 0, 0).contains('['), 30000);
        QTableWidget* grid = Grid(window.get());
        for (int i = 0; i < FilledCells(window.get()); ++i)
            QCOMPARE(CellLines(grid, i / 5, i % 5), 1);

        for (const auto& [row, column] : {std::pair{0, 0}, std::pair{2, 3}}) {
            const QString cell = Cell(window.get(), row, column);
            const qsizetype open = cell.indexOf('[');
            // The tip is the name, a line break and the hit-rate prefix with the rate unbracketed.
            // For example, "X[80.0%]" gives "X\n命中率：80.0%", with chopped(1) dropping the "]".
            const QString tip = cell.left(open) + "\n命中率：" + cell.mid(open + 1).chopped(1);
            QTest::mouseMove(grid->viewport(), grid->visualItemRect(grid->item(row, column)).center());
            QTRY_COMPARE(ShownToolTip(), tip);
        }
    }

    // Hovering a point tells plan, period and rank, and stays told; hovering a legend entry
    // tells the plan's whole name.
    void hoveringTheChartTellsPlanPeriodAndRank()
    {
        AppFixture app;
        app.setClocks(At(10, 3, 0));
        auto window = OpenMainWindow(app, true);
        RankChart* chart = window->planBrowser().rankChart();
        Activate(window.get());
        Find<QCheckBox>(window.get(), "chartCheck")->setChecked(true);
        ChoosePlay(window.get(), "三星_");
        // The play's chart covers twenty periods once drawn.
        QTRY_COMPARE_WITH_TIMEOUT(chart->data().rowLabels.size(), std::size_t(20), 30000);
        auto* view = chart->findChild<QChartView*>("rankChart");
        // Points are mapped only once the plot area has a real width, since an unlaid chart maps
        // every value to nearly the same place.
        QTRY_VERIFY(chart->chart()->plotArea().width() > 100);
        ToolTipRequests requests(view->viewport());

        const auto pointAt = [&](int series, int row) {
            const auto& rank = chart->data().series[std::size_t(series)].ranks[std::size_t(row)];
            // A rank may be absent for a period; the test needs a point there and aborts
            // otherwise.
            if (!rank)
                qFatal("no rank");
            return std::pair{PointOnView(view, series, row, *rank), *rank};
        };
        const QString firstPlan = q(chart->data().series[0].label);
        // Row 19 is the last of the twenty rows, the period labelled 24.
        const auto [latest, latestRank] = pointAt(0, 19);
        QTest::mouseMove(view->viewport(), latest);
        QTRY_COMPARE(ShownToolTip(), QStringLiteral("%1\n第 24 期\n名次：%2").arg(firstPlan).arg(latestRank));
        // Waiting for the view's own tool tip event shows that its tip handling ran and still left
        // the point's text in place.
        QTRY_VERIFY(requests.count > 0); // the view's own tip round has passed
        QVERIFY(ShownToolTip().contains("第 24 期"));

        // On to another plan's point of an earlier period.
        const QString secondPlan = q(chart->data().series[1].label);
        const auto [earlier, earlierRank] = pointAt(1, 10);
        QTest::mouseMove(view->viewport(), earlier);
        QTRY_COMPARE(ShownToolTip(), QStringLiteral("%1\n第 %2 期\n名次：%3")
                                         .arg(secondPlan, q(chart->data().rowLabels[10]))
                                         .arg(earlierRank));

        // A legend entry.
        QGraphicsTextItem* entry = nullptr;
        // Looks for a visible, non-empty legend text whose centre lies inside the viewport, so the
        // hover can reach it.
        for (QGraphicsItem* item : chart->chart()->scene()->items()) {
            auto* text = dynamic_cast<QGraphicsTextItem*>(item);
            if (text && text->isVisible() && chart->chart()->legend()->isAncestorOf(text) &&
                !text->toPlainText().isEmpty() &&
                view->viewport()->visibleRegion().contains(view->mapFromScene(text->sceneBoundingRect().center())))
                entry = text;
        }
        QVERIFY(entry);
        QTest::mouseMove(view->viewport(), view->mapFromScene(entry->sceneBoundingRect().center()));
        // Removing "..." undoes the legend's shortening, leaving a prefix. The last series whose
        // label starts with that prefix is taken as the plan.
        const QString shownName = entry->toPlainText().remove("...");
        QString plan;
        for (const auto& series : chart->data().series) {
            if (q(series.label).startsWith(shownName))
                plan = q(series.label);
        }
        QVERIFY2(!plan.isEmpty(), qPrintable(shownName));
        QTRY_COMPARE(ShownToolTip(), plan);
    }

    // Rank chart replies beyond a play's plans and the periods asked for (they froze the window
    // for 1 s to more than 17 minutes and added up to 2.7 GB): read off the window's thread, the
    // chart takes 65 plans and the periods asked for, and says what it left out.
    void hostileRankChartKeepsTheWindowAnswering_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("plans");
        QTest::addColumn<QString>("note");
        QByteArray twenty;
        // Twenty ranks per plan, each (rank % 7) + 1, so every rank falls between 1 and 7.
        for (int rank = 1; rank <= 20; ++rank)
            twenty += (rank == 1 ? "" : ",") + QByteArray::number(rank % 7 + 1);
        const auto lines = [&](int count) {
            QByteArray reply;
            for (int i = 0; i < count; ++i)
                reply += "p" + QByteArray::number(i) + ":" + twenty + "\r\n";
            return reply;
        };
        // 3000 plans less the 65 drawn leaves 2935 named in the note; 100000 leaves 99935.
        QTest::newRow("3000 plans") << lines(3000) << 65 << "回复中另有 2935 个计划超出一个玩法的 65 个，未画出。";
        QTest::newRow("100000 plans") << lines(100000) << 65 << "回复中另有 99935 个计划超出一个玩法的 65 个，未画出。";
        QByteArray many = "独:1";
        // One plan with two million ranks, of which only the latest twenty are drawn.
        for (int i = 1; i < 2000000; ++i)
            many += "," + QByteArray::number(i % 9 + 1);
        QTest::newRow("one plan of 2 million ranks") << many << 1 << "只画最近 20 期的名次，更早的未画出。";
    }

    void hostileRankChartKeepsTheWindowAnswering()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, plans);
        QFETCH(QString, note);
        FakeHttpServer planServer;
        planServer.add({"kline.asp", 200, reply, 0});
        AppFixture app;
        // A copy of the fixture's configuration, aimed at the fake server, builds a client used by
        // this chart alone.
        net::PlanServiceConfig config = app.services->planService->config();
        config.planServer = QUrl(planServer.url());
        net::PlanServiceClient client(config);
        QWidget host;
        host.resize(900, 420);
        // The host is the chart's parent and deletes it at the end of the test.
        auto* chart = new RankChart(client, &host);
        chart->setGeometry(host.rect());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        EventLoopPause pause;
        std::optional<QString> failure;
        const long growth = PeakGrowthMb([&] {
            pause.start();
            // The callback receives a text when drawing ends, and an empty text means success. 24
            // is the latest period, which becomes the last row label.
            chart->draw(QStringLiteral("三星_后三_杀1码_3期_1"), 24, [&](const QString& text) { failure = text; });
            (void)QTest::qWaitFor([&] { return failure.has_value(); }, 120000);
            QVERIFY(pause.finish());
        });
        qInfo("a %lld KB chart reply: the window stood still %lld ms at most, %ld MB added",
              qlonglong(reply.size() / 1024), qlonglong(pause.longestMs()), growth);
        QVERIFY(failure.has_value());
        QCOMPARE(*failure, QString());
        // The data and the drawn series both stop at 65 plans, or 1 for the single long plan.
        QCOMPARE(int(chart->data().series.size()), plans);
        QCOMPARE(chart->chart()->series().size(), plans);
        QCOMPARE(chart->data().rowLabels.size(), std::size_t(20));
        QCOMPARE(q(chart->data().rowLabels.back()), QString("24"));
        auto* status = chart->findChild<QLabel*>("chartStatus");
        // The status label says what was left out, in the row's exact wording.
        QVERIFY(status->isVisible());
        QCOMPARE(status->text(), note);
        QVERIFY2(pause.longestMs() <= kAnswerBudgetMs, qPrintable(QString::number(pause.longestMs())));
        QVERIFY2(growth < kWindowMemoryBudgetMb, qPrintable(QStringLiteral("%1 MB").arg(growth)));
    }

    // A plan name of 32 CJK characters (it widened the main window past a 1280-pixel screen): the
    // label is cut to its width, again as the width changes, and its tip tells the whole name.
    void longPlanNameNeverWidensTheWindow()
    {
        const QString name = QString(32, QChar(0x9F8D)); // 龍
        FakeHttpServer second;
        second.add({"orders=0", 200, "<html><body>" + name.toUtf8() + "</body></html>", 0});
        AppFixture app;
        UseSecondServer(app, second);
        auto window = OpenMainWindow(app);
        // At 1000 pixels wide the name cannot fit, so the label has to cut it.
        window->resize(1000, window->height());
        // What the window's controls demand, whether or not a small screen put them in a scroll
        // area: a label that asks for its whole text widens this, and with it the window.
        const int least = window->content()->minimumSizeHint().width();
        ChooseSource(window.get(), 1);
        QTRY_COMPARE(Cell(window.get(), 0, 0), name);
        ClickCell(window.get(), 0, 0);
        auto* label = Find<ElidedLabel>(window.get(), "currentPlanLabel");
        QTRY_VERIFY(label->text().endsWith(name));
        // A short wait lets the layout settle after the label's text changes.
        QTest::qWait(50);
        QCOMPARE(window->content()->minimumSizeHint().width(), least);
        QVERIFY2(window->width() <= 1000, qPrintable(QString::number(window->width())));
        // The label is narrower than its full text, so it must be showing a cut form.
        QVERIFY(label->width() < label->fontMetrics().horizontalAdvance(label->text()));
        const QString narrow = label->shownText();
        QVERIFY2(narrow.endsWith(QStringLiteral("…")), qPrintable(narrow));
        QVERIFY(label->fontMetrics().horizontalAdvance(narrow) <= label->contentsRect().width());
        // The tip carries the whole text, converted from plain text as Qt does for rich tool tips.
        QCOMPARE(label->toolTip(), Qt::convertFromPlainText(label->text()));

        window->resize(1600, window->height());
        // At 1600 pixels the label shows more of the name than before.
        QTRY_VERIFY(label->shownText() != narrow);
        QVERIFY(label->shownText().size() > narrow.size());
    }

    void playListDropsDownScrollingAndNoTallerThan460()
    {
        AppFixture app;
        auto window = OpenMainWindow(app);
        auto* plays = Find<QComboBox>(window.get(), "playBox");
        QTest::mouseClick(Find<QPushButton>(window.get(), "playRankingButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(plays->count() > 0, 30000);
        // More plays than 460 pixels hold.
        for (int i = plays->count(); i < 80; ++i)
            plays->addItem(QStringLiteral("三星_后三_杀%1码_1期_1").arg(i));
        QTest::mouseClick(plays, Qt::LeftButton);
        QWidget* list = plays->view()->window();
        QTRY_VERIFY(list->isVisible());
        // The popup uses most of its 460-pixel limit, no less than 400, and scrolls the rest.
        QVERIFY2(list->height() <= 460 && list->height() >= 400, qPrintable(QString::number(list->height())));
        QVERIFY(plays->view()->verticalScrollBar()->maximum() > 0);
        plays->hidePopup();
    }

    void chartShowsEveryPlanOfThePlay()
    {
        AppFixture app;
        app.setClocks(At(10, 3, 0));
        auto window = OpenMainWindow(app, true);
        RankChart* chart = window->planBrowser().rankChart();
        Find<QCheckBox>(window.get(), "chartCheck")->setChecked(true);
        ChoosePlay(window.get(), "三星_");
        QTRY_COMPARE_WITH_TIMEOUT(chart->data().rowLabels.size(), std::size_t(20), 30000);
        QVERIFY(chart->isVisible());
        // One series per filled cell: the chart draws every plan of the play.
        QCOMPARE(chart->data().series.size(), std::size_t(FilledCells(window.get())));
        QCOMPARE(chart->chart()->series().size(), FilledCells(window.get()));
        QCOMPARE(q(chart->data().rowLabels.back()), QString("24")); // 10:00 is the day's 24th draw
        // Twenty periods ending at 24 start at 5.
        QCOMPARE(q(chart->data().rowLabels.front()), QString("5"));
        QVERIFY(chart->pointText(0, 19).contains("第 24 期"));
        // A label for every period, none cut.
        QTRY_COMPARE(ShownRowLabels(chart->chart()), RowLabels(chart));

        // Redrawing replaces the axes: the old ones are deleted, not left behind.
        QList<QPointer<QAbstractAxis>> oldAxes;
        for (QAbstractAxis* axis : chart->chart()->axes())
            oldAxes.append(axis);
        QCOMPARE(oldAxes.size(), 2);
        chart->periodBox()->setCurrentIndex(1); // 10期
        QTRY_COMPARE_WITH_TIMEOUT(chart->data().rowLabels.size(), std::size_t(10), 30000);
        QCOMPARE(chart->chart()->axes().size(), 2);
        for (const auto& axis : oldAxes)
            QVERIFY(axis.isNull());
        QTRY_COMPARE(ShownRowLabels(chart->chart()), RowLabels(chart));

        // Fifty periods: every one labelled still, the chart scrolled sideways where it must.
        chart->periodBox()->setCurrentIndex(9);
        QTRY_COMPARE_WITH_TIMEOUT(chart->data().rowLabels.size(), std::size_t(50), 30000);
        QTRY_COMPARE(ShownRowLabels(chart->chart()), RowLabels(chart));

        const QRect narrow = chart->geometry();
        // The arrow widens the chart beyond its narrow geometry.
        QTest::mouseClick(chart->findChild<QWidget*>("chartArrow"), Qt::LeftButton);
        QVERIFY(chart->isWide());
        QVERIFY(chart->geometry().width() > narrow.width());

        // A play the chart cannot draw leaves a quiet note instead of a box.
        auto* plays = Find<QComboBox>(window.get(), "playBox");
        // A play name the chart cannot draw; changing the period below makes the chart redraw with
        // it.
        plays->addItem(QStringLiteral("坏的玩法"));
        plays->setCurrentIndex(plays->count() - 1);
        chart->periodBox()->setCurrentIndex(2);
        // The failure shows in the chart's status label, and no message box is recorded.
        QTRY_VERIFY(chart->findChild<QLabel*>("chartStatus")->isVisible());
        QVERIFY(app.messages.messages().isEmpty());
    }
};

// QTEST_MAIN creates the application and runs every slot. The moc file is included because the
// Q_OBJECT class lives in this source file.
QTEST_MAIN(TestPlanBrowser)
#include "TestPlanBrowser.moc"
