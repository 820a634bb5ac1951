/*
 * Drives the schemes window through its own widgets the way a user would: it ticks plan rows,
 * types names through input-method events, clicks buttons, and reads back the tree, table, labels
 * and the messages the fixture recorded. Every test builds its own AppFixture, whose clocks and
 * services feed the window. OpenedWindow waits until the window is no longer busy before any
 * clicking, and each later change of play or position group, or each test run, is waited out the
 * same way through isBusy. Some tests swap the plan service for a client aimed at a FakeHttpServer
 * or at a port nothing answers, so the reply can be shaped or made to fail. The round trip also
 * runs the command-line tool on the same reply and compares its output with the window's result.
 */
#include "AppFixture.h"
#include "EndlessInput.h"
#include "FakeHttpServer.h"
#include "ToolRun.h"
#include "plans/MainWindow.h"
#include "schemes/SchemesWindow.h"
#include "schemes/SchemeTally.h"
#include "shell/ToggleButton.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>

using namespace qinglan;
using namespace qinglan::app;

namespace {

// Ten minutes before the next draw, its plans recomputed: the proposals stay put during a test.
const QDateTime kMoment(QDate(2016, 12, 1), QTime(10, 1, 0));

// Sets the fixture's clocks before the window exists, so the plan list it loads when shown belongs
// to kMoment. A wait that runs out ends the whole test run through qFatal rather than failing one
// test.
std::unique_ptr<SchemesWindow> OpenedWindow(AppFixture& app)
{
    app.setClocks(kMoment);
    auto window = std::make_unique<SchemesWindow>(*app.services);
    window->show();
    if (!QTest::qWaitFor([&] { return !window->isBusy(); }, 30000))
        qFatal("the plan list never came");
    return window;
}

QTreeWidget* PlanList(QWidget* window)
{
    return Find<QTreeWidget>(window, "planList");
}

// Clicks the tick box of a plan row: column 0 chooses by name, column 1 by rank.
void ClickTick(QTreeWidget* tree, QTreeWidgetItem* item, int column)
{
    // Scrolling first keeps visualRect meaningful, because a row outside the viewport has no
    // rectangle to click in.
    tree->scrollToItem(item);
    // Rebuilds the style option the view paints the cell with, so the style reports where it draws
    // the check indicator inside that cell. The click lands on the box's centre; a click on the
    // text would only select the row.
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.rect = tree->visualRect(tree->indexFromItem(item, column));
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = item->text(column);
    const QRect box = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
    // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the tree widget itself.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, box.center());
}

bool Ticked(QTreeWidgetItem* item, int column)
{
    return item->checkState(column) == Qt::Checked;
}

// A cell with no item, including one past the last row, reads as an empty string instead of
// dereferencing null.
QString Cell(QWidget* window, int row, int column)
{
    const auto* item = Find<QTableWidget>(window, "savedList")->item(row, column);
    return item ? item->text() : QString();
}

// Clicks the centre of the name column of the given row; with twice set, the second press turns
// the click into a double-click, which reopens the scheme.
void ClickSavedRow(QWidget* window, int row, bool twice)
{
    auto* table = Find<QTableWidget>(window, "savedList");
    const QPoint at = table->visualItemRect(table->item(row, 1)).center();
    // A double-click is a click followed by the second press that makes it double.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    if (twice)
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
}

// Clearing first makes the typed name replace any earlier one rather than extend it, and focus
// lets the line edit take the input-method event.
void TypeName(QWidget* window, const QString& name)
{
    auto* edit = Find<QLineEdit>(window, "nameEdit");
    edit->clear();
    edit->setFocus();
    // Chinese is typed through the input method, which hands over the composed text.
    QInputMethodEvent typed;
    typed.setCommitString(name);
    // sendEvent delivers at once, so the text is in the edit by the time TypeName returns.
    QApplication::sendEvent(edit, &typed);
}

QString ResultText(QWidget* window)
{
    return Find<QPlainTextEdit>(window, "resultBox")->toPlainText();
}

QString Status(QWidget* window)
{
    return Find<QLabel>(window, "statusLabel")->text();
}

// One plan row chosen by name in the first category: enough for any save.
void TickFirstPlan(QWidget* window)
{
    // Top-level rows are categories without tick boxes, so the first tickable plan is the first
    // child of the first category.
    ClickTick(PlanList(window), PlanList(window)->topLevelItem(0)->child(0), 0);
}

// From now on the window's scheme tests are answered by this server's reply.
void AnswerTestsWith(AppFixture& app, FakeHttpServer& server, const QByteArray& body)
{
    // Registers a status-200 answer with this body for the path the scheme test requests.
    server.add({"getcustomcontent.asp", 200, body, 0});
    // Copies the current configuration, so only secondPlanServer differs from what the window used
    // before.
    net::PlanServiceConfig fake = app.services->planService->config();
    fake.secondPlanServer = QUrl(server.url());
    // The new client replaces the old one in the shared services, which is where the window's
    // later requests go.
    app.services->planService = std::make_unique<net::PlanServiceClient>(fake);
}

} // namespace

class TestSchemesWindow : public QObject
{
    Q_OBJECT

private slots:
    // Opens the window the way a user does, through the main window's link, and checks that it
    // arrives visible, that the main window is not minimised, and that closing the window deletes
    // it.
    void opensFromTheMainWindowLink()
    {
        AppFixture app;
        app.setClocks(kMoment);
        app.services->currentUser = QStringLiteral("demo");
        MainWindow main(*app.services);
        main.show();
        auto* link = Find<QLabel>(&main, ToolWindowControl(ToolWindow::Schemes));
        QVERIFY(link->isEnabled());
        ActivateLink(link);
        // A QPointer turns null when its widget is destroyed, which is how the final QTRY_VERIFY
        // sees the close delete the window.
        QPointer<QWidget> window = main.toolWindow(ToolWindow::Schemes);
        QVERIFY(window);
        QCOMPARE(window->objectName(), QString("SchemesWindow"));
        QVERIFY(window->isVisible());
        QVERIFY(!main.isMinimized());
        // The plan list arrives asynchronously after the window shows, hence the retrying check
        // with a long timeout.
        QTRY_VERIFY_WITH_TIMEOUT(PlanList(window)->topLevelItemCount() > 0, 30000);
        window->close();
        QTRY_VERIFY(!window);
    }

    // The default play 三星 offers two position groups, starting at 前三; the play at index 3 offers
    // only 五星 and reloads the plan list for it.
    void playChoosesItsPositionGroups()
    {
        AppFixture app;
        auto window = OpenedWindow(app);
        auto* play = Find<QComboBox>(window.get(), "playBox");
        auto* positions = Find<QComboBox>(window.get(), "positionBox");
        QCOMPARE(play->currentText(), QString("三星"));
        QCOMPARE(positions->count(), 2);
        QCOMPARE(positions->currentText(), QString("前三"));
        QVERIFY(PlanList(window.get())->topLevelItem(0)->text(0).startsWith("前三"));

        // Changing the play replaces the position choices at once, while the plan list reloads in
        // the background until isBusy clears.
        play->setCurrentIndex(3);
        QCOMPARE(positions->count(), 1);
        QCOMPARE(positions->currentText(), QString("五星"));
        QTRY_VERIFY_WITH_TIMEOUT(!window->isBusy(), 30000);
        QVERIFY(app.messages.messages().isEmpty());
        QVERIFY(PlanList(window.get())->topLevelItemCount() > 0);
        QVERIFY(PlanList(window.get())->topLevelItem(0)->text(0).startsWith("五星"));

        // A plan row: name and rank with tick boxes, hits and misses, the rate with two decimals.
        QTreeWidgetItem* plan = PlanList(window.get())->topLevelItem(0)->child(1);
        // The rank is shown padded with a leading space, so the second plan of a category reads "
        // 2".
        QCOMPARE(plan->text(1), QString(" 2"));
        QVERIFY(plan->text(4).contains(QRegularExpression("^\\d+\\.\\d\\d%$")));
        // Hits and misses of every plan row add up to 30, so the rate column is hits out of 30
        // draws, shown with two decimals.
        QCOMPARE(plan->text(2).toInt() + plan->text(3).toInt(), 30);
        // Category rows carry no tick box; only plan rows can be chosen.
        QVERIFY(!(PlanList(window.get())->topLevelItem(0)->flags() & Qt::ItemIsUserCheckable));
    }

    // The name tick and the rank tick of one row exclude each other: ticking the rank clears the
    // name tick, and clicking the rank again leaves the row with no tick at all.
    void aRowIsChosenByNameOrByRank()
    {
        AppFixture app;
        auto window = OpenedWindow(app);
        QTreeWidgetItem* plan = PlanList(window.get())->topLevelItem(0)->child(2);
        ClickTick(PlanList(window.get()), plan, 0);
        QVERIFY(Ticked(plan, 0));
        ClickTick(PlanList(window.get()), plan, 1);
        QVERIFY(Ticked(plan, 1));
        QVERIFY(!Ticked(plan, 0));
        ClickTick(PlanList(window.get()), plan, 1);
        QVERIFY(!Ticked(plan, 0) && !Ticked(plan, 1));
    }

    // A new user's round: three 三星 plans, tolerance 0 and 1, saved, reopened by a double-click
    // whose result agrees with qinglan-tool on the same reply, changed, deleted.
    void schemeRoundTrip()
    {
        AppFixture app;
        auto window = OpenedWindow(app);
        // Index 1 of the position box is 后三, which the first category's name then confirms.
        Find<QComboBox>(window.get(), "positionBox")->setCurrentIndex(1);
        QTRY_VERIFY_WITH_TIMEOUT(!window->isBusy(), 30000);
        QTreeWidget* list = PlanList(window.get());
        QVERIFY(list->topLevelItemCount() >= 2);
        QTreeWidgetItem* first = list->topLevelItem(0);
        QTreeWidgetItem* second = list->topLevelItem(1);
        QVERIFY(first->text(0).startsWith("后三"));
        ClickTick(list, first->child(0), 0);
        ClickTick(list, first->child(2), 0);
        // The second category's plan is chosen by rank, so the saved scheme mixes both modes and
        // its kind column reads 混合.
        ClickTick(list, second->child(1), 1);
        // Tolerance 0 is on by default, so pressing tol1 makes the tolerance set 0 and 1, the
        // "0,1" the saved row shows.
        Click(window.get(), "tol1");
        QVERIFY(Find<ToggleButton>(window.get(), "tol0")->isChecked());
        TypeName(window.get(), QStringLiteral("稳中求胜"));
        Click(window.get(), "saveButton");
        QCOMPARE(app.messages.last().text, QString("保存完毕，在方案列表中双击可查看明细。"));
        QCOMPARE(app.messages.last().title, QString("提示"));
        // A successful save empties the name and clears every tick, so the next scheme starts from
        // nothing.
        QCOMPARE(Find<QLineEdit>(window.get(), "nameEdit")->text(), QString());
        QVERIFY(!Ticked(first->child(0), 0) && !Ticked(second->child(1), 1));

        // The message sends the user to the saved list: the new scheme is there without "刷新".
        QCOMPARE(Find<QTableWidget>(window.get(), "savedList")->rowCount(), 1);
        QCOMPARE(Cell(window.get(), 0, 1), QString("稳中求胜"));
        Click(window.get(), "refreshSavedButton");
        QCOMPARE(Find<QTableWidget>(window.get(), "savedList")->rowCount(), 1);
        const QStringList row = {Cell(window.get(), 0, 0), Cell(window.get(), 0, 1), Cell(window.get(), 0, 2),
                                 Cell(window.get(), 0, 3), Cell(window.get(), 0, 4), Cell(window.get(), 0, 5),
                                 Cell(window.get(), 0, 6)};
        // The columns are the row number, name, play, position group, number of plans, how the
        // plans are chosen, and the tolerances.
        QCOMPARE(row, (QStringList{"1", "稳中求胜", "三星", "后三", "3", "混合", "0,1"}));

        // Reopening: tolerances off, then the stored ones on; the plans ticked again; the test runs.
        Click(window.get(), "tol1");
        // With tol1 off and tol2 on, the reopening must set the buttons from the stored "0,1" and
        // not keep the ones pressed now.
        Click(window.get(), "tol2");
        // The double-click restores the name, ticks and tolerances and then starts a test at once,
        // so the window is busy right afterwards.
        ClickSavedRow(window.get(), 0, true);
        QCOMPARE(Find<QLineEdit>(window.get(), "nameEdit")->text(), QString("稳中求胜"));
        QVERIFY(Find<ToggleButton>(window.get(), "tol0")->isChecked());
        QVERIFY(Find<ToggleButton>(window.get(), "tol1")->isChecked());
        QVERIFY(!Find<ToggleButton>(window.get(), "tol2")->isChecked());
        QVERIFY(Ticked(first->child(0), 0) && Ticked(first->child(2), 0) && Ticked(second->child(1), 1));
        QVERIFY(!Ticked(first->child(1), 0) && !Ticked(second->child(1), 0));
        QVERIFY(window->isBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!window->isBusy(), 15000);
        const QString shown = ResultText(window.get());
        QVERIFY2(shown.contains("生成结果：\n"), qPrintable(shown));
        // Three plan lines, the heading, the result.
        QCOMPARE(shown.count('\n'), 4);
        QCOMPARE(Status(window.get()), QString());

        // The same reply through qinglan-tool gives the same numbers.
        const auto chosen = std::vector<ChosenPlan>{
            {first->text(0).toStdString(), first->child(0)->text(0).toStdString(), SchemePlanMode::ByName},
            {first->text(0).toStdString(), first->child(2)->text(0).toStdString(), SchemePlanMode::ByName},
            {second->text(0).toStdString(), "2", SchemePlanMode::ByRank}};
        // Fetches the proposals for the same three choices straight from the plan service and
        // writes the reply body to a file for the tool.
        net::NetReply reply;
        bool done = false;
        app.services->planService->fetchSchemeProposals(Q(SchemeMessage("三星", "后三", chosen)),
                                                        [&](const net::NetReply& r) { reply = r; done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
        QVERIFY(reply.ok);
        QTemporaryDir dir;
        QFile file(dir.filePath("reply.html"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(reply.body);
        file.close();
        const auto run = RunToolWith({"scheme-test", "--tolerance", "0,1", file.fileName()});
        QCOMPARE(run.exitCode, 0);
        // The last line of the result box holds the generated numbers, which are what the tool
        // prints.
        const QString lastLine = shown.section('\n', -1);
        QCOMPARE(run.out, lastLine + "\n");
        QVERIFY(!lastLine.isEmpty());
        // The count label counts the space-separated numbers on the result line.
        QCOMPARE(Find<QLabel>(window.get(), "countLabel")->text(),
                 QStringLiteral("注数：%1 注").arg(lastLine.split(' ').size()));

        // Changing it: another set of plans, other tolerance buttons; the stored tolerance stays.
        ClickTick(list, first->child(2), 0);
        // Unticks the name tick of the third plan (a second click toggles it off) and chooses the
        // second plan by rank; with tol2 pressed, saving the changes still leaves the stored
        // tolerance at "0,1".
        ClickTick(list, first->child(1), 1);
        Click(window.get(), "tol2");
        Click(window.get(), "saveChangesButton");
        QCOMPARE(app.messages.last().text, QString("保存完毕，在方案列表中双击可查看明细。"));
        Click(window.get(), "refreshSavedButton");
        QCOMPARE(Cell(window.get(), 0, 4), QString("3"));
        QCOMPARE(Cell(window.get(), 0, 5), QString("混合"));
        QCOMPARE(Cell(window.get(), 0, 6), QString("0,1"));
        // schemeId yields an optional id, dereferenced here and again after the deletion to look
        // up the plans under the same id.
        const auto id = app.services->configDb->schemeId("稳中求胜");
        // The stored mode is 0 for a plan chosen by name and 1 for one chosen by rank, and a rank
        // plan stores its rank as "2", without the padding space the tree shows.
        const std::vector<SchemePlanRecord> stored = {
            {first->text(0).toStdString(), first->child(0)->text(0).toStdString(), 0},
            {first->text(0).toStdString(), "2", 1},
            {second->text(0).toStdString(), "2", 1}};
        QCOMPARE(app.services->configDb->schemePlans(*id), stored);

        // Deleting asks first.
        app.messages.clear();
        // A single click only selects the row, giving the delete button its scheme without
        // starting a test.
        ClickSavedRow(window.get(), 0, false);
        // The first confirmation is answered no, so the scheme must survive it.
        app.messages.setNextAnswer(false);
        Click(window.get(), "deleteButton");
        QCOMPARE(app.messages.last().text, QString("确定要删除当前方案吗？\n\n当前方案：稳中求胜"));
        QVERIFY(app.messages.last().question);
        QCOMPARE(Find<QTableWidget>(window.get(), "savedList")->rowCount(), 1);
        app.messages.setNextAnswer(true);
        Click(window.get(), "deleteButton");
        QCOMPARE(app.messages.last().title, QString("删除"));
        QCOMPARE(app.messages.last().text, QString("删除完毕。"));
        QCOMPARE(Find<QTableWidget>(window.get(), "savedList")->rowCount(), 0);
        QVERIFY(!app.services->configDb->schemeId("稳中求胜"));
        // Deleting the name also deletes its plans: the old id finds none.
        QVERIFY(app.services->configDb->schemePlans(*id).empty());
    }

    // Each row gives the button pressed, the name typed and the exact message expected. A quote is
    // refused, six characters exceed the limit of five, and tolerance 1 with a single plan ticked
    // is refused because the tolerance must stay below the plan count.
    void refusals_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("quote") << "saveButton" << "a'b" << "方案名称请用中英文或数字。";
        QTest::newRow("six characters") << "saveButton" << "六个字的方案" << "方案名称字数不能超过5个字符。";
        // Six characters pass the check of the changes, which then finds no such scheme.
        QTest::newRow("changes of an unknown scheme")
            << "saveChangesButton" << "六个字的方案" << "未找到当前方案[六个字的方案]，方案名不可更改。";
        QTest::newRow("tolerance 1 with one plan") << "saveButton" << "甲" << "容错值不得大于或等于所选的计划个数。";
    }

    void refusals()
    {
        QFETCH(QString, button);
        QFETCH(QString, name);
        QFETCH(QString, message);
        AppFixture app;
        auto window = OpenedWindow(app);
        TickFirstPlan(window.get());
        // Only the 甲 row adds tol1 to the default tol0, making the tolerance reach the one ticked
        // plan.
        if (name == "甲")
            Click(window.get(), "tol1");
        TypeName(window.get(), name);
        // Click takes the object name as a char pointer; the Latin-1 buffer lives until the end of
        // this statement.
        Click(window.get(), button.toLatin1().constData());
        QCOMPARE(app.messages.last().text, message);
        QCOMPARE(app.messages.last().title, QString("提示"));
        // Nothing is stored under 三星 前三, the group the window opens on, whichever check refused.
        QVERIFY(app.services->configDb->schemesFor("三星", "前三").empty());
        // A refusal keeps the typed name, so the user can correct it instead of retyping.
        QCOMPARE(Find<QLineEdit>(window.get(), "nameEdit")->text(), name);
    }

    // Names are one in any case of their letters.
    void nameTakenIsRefused_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("the same name") << "甲" << "甲";
        QTest::newRow("upper case next to lower") << "a" << "A";
        QTest::newRow("mixed case") << "Ab乙" << "aB乙";
    }
    // Saves one scheme, then tries a second whose name equals the first apart from letter case.
    void nameTakenIsRefused()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        AppFixture app;
        auto window = OpenedWindow(app);
        TickFirstPlan(window.get());
        TypeName(window.get(), first);
        Click(window.get(), "saveButton");
        // The first save cleared every tick, so a plan must be ticked again before the second save
        // can get past the plan checks.
        TickFirstPlan(window.get());
        TypeName(window.get(), second);
        Click(window.get(), "saveButton");
        QCOMPARE(app.messages.last().text, "当前方案[" + second + "]已经存在，请重新填写。");
        QCOMPARE(app.messages.last().title, QString("提示"));
        QCOMPARE(app.services->configDb->schemesFor("三星", "前三").size(), std::size_t(1));
        // The saved list keeps the first spelling, not the refused one.
        QCOMPARE(Cell(window.get(), 0, 1), first);
    }

    // "保存修改" of a scheme from another position group would store plans its own list never
    // shows, so that opening it ticks nothing: refused, and the scheme stays as it was.
    void changesFromAnotherGroupAreRefused()
    {
        AppFixture app;
        auto window = OpenedWindow(app);
        TickFirstPlan(window.get());
        TypeName(window.get(), QStringLiteral("甲"));
        Click(window.get(), "saveButton");
        const auto id = app.services->configDb->schemeId("甲");
        QVERIFY(id);
        const auto stored = app.services->configDb->schemePlans(*id);

        // Switches the window to 后三 while the name box still says 甲, which belongs to 前三.
        Find<QComboBox>(window.get(), "positionBox")->setCurrentIndex(1);
        QTRY_VERIFY_WITH_TIMEOUT(!window->isBusy(), 30000);
        QVERIFY(PlanList(window.get())->topLevelItem(0)->text(0).startsWith("后三"));
        TickFirstPlan(window.get());
        TypeName(window.get(), QStringLiteral("甲"));
        Click(window.get(), "saveChangesButton");
        QCOMPARE(app.messages.last().text, QString("当前方案[甲]是三星前三的方案，不能保存三星后三的计划。请先选择三星前三。"));
        QCOMPARE(app.messages.last().title, QString("提示"));
        QCOMPARE(app.messages.last().icon, MessageIcon::Information);
        QCOMPARE(app.services->configDb->schemePlans(*id), stored);
        QCOMPARE(Find<QLineEdit>(window.get(), "nameEdit")->text(), QString("甲"));
        // A refused change keeps the ticks the user made.
        QVERIFY(Ticked(PlanList(window.get())->topLevelItem(0)->child(0), 0));

        // Back in its own group the change goes through, under a name typed in another case.
        Find<QComboBox>(window.get(), "positionBox")->setCurrentIndex(0);
        // Returning to 前三 reloads the plan list, so the test waits until it is no longer busy
        // before ticking.
        QTRY_VERIFY_WITH_TIMEOUT(!window->isBusy(), 30000);
        ClickTick(PlanList(window.get()), PlanList(window.get())->topLevelItem(0)->child(1), 1);
        Click(window.get(), "saveChangesButton");
        QCOMPARE(app.messages.last().text, QString("保存完毕，在方案列表中双击可查看明细。"));
        // Saving the changes replaces the stored plans rather than adding to them: one plan is
        // left, chosen by rank.
        QCOMPARE(app.services->configDb->schemePlans(*id).size(), std::size_t(1));
        QCOMPARE(app.services->configDb->schemePlans(*id)[0].mode, 1);
    }

    // A reply far under the size cap that names thousands of five-star plans: refused with a
    // status line, within bounded memory; the result keeps its text.
    void replyOfThousandsOfPlansIsRefused()
    {
        AppFixture app;
        auto window = OpenedWindow(app);
        FakeHttpServer server;
        // Builds 5000 plan lines that fit in a small body, against the single plan ticked.
        QByteArray body = "<html><body>\r\n";
        for (int i = 0; i < 5000; ++i)
            body += QStringLiteral("计划%1（五星_五星_五星1胆_3期_1）第161201034期 [7]\r\n").arg(i).toUtf8();
        AnswerTestsWith(app, server, body + "</body></html>");
        // Text already in the result box, to show that a refused reply leaves it untouched.
        Find<QPlainTextEdit>(window.get(), "resultBox")->setPlainText(QStringLiteral("12 34 56"));
        TickFirstPlan(window.get());
        // The growth measured while the test runs, in megabytes as the failure message prints it,
        // is checked against kWindowMemoryBudgetMb. The wait result is not used; isBusy is checked
        // right after.
        const long growth = PeakGrowthMb([&] {
            Click(window.get(), "testButton");
            (void)QTest::qWaitFor([&] { return !window->isBusy(); }, 120000);
        });
        QVERIFY(!window->isBusy());
        QCOMPARE(Status(window.get()),
                 QString("测试失败：服务器的回复中有 5000 个计划，多于所选的 1 个计划，回复不可用，未计算。"));
        QCOMPARE(ResultText(window.get()), QString("12 34 56"));
        QVERIFY2(growth < kWindowMemoryBudgetMb, qPrintable(QStringLiteral("%1 MB").arg(growth)));
        QVERIFY(app.messages.messages().isEmpty());
    }

    // A note that quotes a reply line of 100000 characters is cut for the status line, and so is
    // the line above the result; the result itself is whole.
    void longReplyLinesAreCutForDisplay()
    {
        AppFixture app;
        auto window = OpenedWindow(app);
        FakeHttpServer server;
        const QByteArray longNumber(100000, '1');
        // Two plans: the first carries the 100000-digit number, the second a short one. With tol1
        // and tol0 on, the result can come from the second plan alone.
        AnswerTestsWith(app, server,
                        "<html><body>\r\n" + QStringLiteral("甲（二星_后二_单式6x6_1期_1）[").toUtf8() + longNumber +
                            "]\r\n" + QStringLiteral("乙（二星_后二_复式6码_1期_1）[12]").toUtf8() + "</body></html>");
        ClickTick(PlanList(window.get()), PlanList(window.get())->topLevelItem(0)->child(0), 0);
        ClickTick(PlanList(window.get()), PlanList(window.get())->topLevelItem(0)->child(1), 0);
        // Adds tolerance 1 to the default 0, so one plan's failed line does not stop the result.
        Click(window.get(), "tol1");
        Click(window.get(), "testButton");
        QTRY_VERIFY_WITH_TIMEOUT(!window->isBusy(), 15000);
        const QString status = Status(window.get());
        QVERIFY2(status.startsWith("第1行的号码无法转换："), qPrintable(status));
        // The conversion's own message quotes the number short already; the status line is bounded
        // whatever it is given.
        QVERIFY2(status.size() <= 161, qPrintable(QString::number(status.size())));
        const QStringList lines = ResultText(window.get()).split('\n');
        // The result box holds both plan lines, the heading and the result, four lines in all.
        QCOMPARE(lines.size(), 4);
        // The long plan line is cut to 2000 characters and ends in an ellipsis, giving 2001.
        QCOMPARE(lines[0].size(), 2001);
        QVERIFY(lines[0].endsWith(QStringLiteral("…")));
        QCOMPARE(lines[1], QString("乙（二星_后二_复式6码_1期_1）[12]"));
        QCOMPARE(lines[2], QString("生成结果："));
        // The result line is complete even though the line above it was cut.
        QCOMPARE(lines[3], QString("11 12 21 22"));
    }

    // A store that fails half-way reports it under "错误" and keeps the schemes as they were.
    void storeErrorsKeepTheSchemes()
    {
        AppFixture app;
        auto window = OpenedWindow(app);
        TickFirstPlan(window.get());
        TypeName(window.get(), QStringLiteral("甲"));
        Click(window.get(), "saveButton");
        ConfigDb& db = *app.services->configDb;
        const auto id = db.schemeId("甲");
        QVERIFY(id);
        // The two triggers abort any insert into the plan table and any delete from the name
        // table, so saving, saving changes and deleting each fail partway with 'disk full'.
        db.db().exec("CREATE TRIGGER refuse_plans BEFORE INSERT ON 方案明细 BEGIN SELECT RAISE(ABORT, 'disk full'); END;"
                     "CREATE TRIGGER refuse_delete BEFORE DELETE ON 方案名称 BEGIN SELECT RAISE(ABORT, 'disk full'); END;");

        TickFirstPlan(window.get());
        TypeName(window.get(), QStringLiteral("乙"));
        Click(window.get(), "saveButton");
        QCOMPARE(app.messages.last().title, QString("错误"));
        QVERIFY(app.messages.last().text.contains("disk full"));
        QCOMPARE(app.messages.last().icon, MessageIcon::Error);
        // No 乙 was left behind: the name written before the plan insert failed did not survive.
        QVERIFY(!db.schemeId("乙"));

        // A rank tick on another plan gives the change something different to store.
        ClickTick(PlanList(window.get()), PlanList(window.get())->topLevelItem(0)->child(1), 1);
        TypeName(window.get(), QStringLiteral("甲"));
        // Saving the changes has to write plans, which the trigger refuses.
        Click(window.get(), "saveChangesButton");
        QCOMPARE(app.messages.last().title, QString("错误"));

        Click(window.get(), "refreshSavedButton");
        ClickSavedRow(window.get(), 0, false);
        // The delete is stopped by the second trigger, so 甲 must still be listed afterwards.
        Click(window.get(), "deleteButton");
        QCOMPARE(app.messages.last().title, QString("错误"));
        QCOMPARE(db.schemeId("甲"), id);
        QCOMPARE(db.schemePlans(*id).size(), std::size_t(1));
        // The stored plan is still the by-name one, mode 0, so the failed change replaced nothing.
        QCOMPARE(db.schemePlans(*id)[0].mode, 0);
        QCOMPARE(Find<QTableWidget>(window.get(), "savedList")->rowCount(), 1);
    }

    // With no row selected in the saved list, delete refuses with an error message.
    void deleteNeedsASelection()
    {
        AppFixture app;
        auto window = OpenedWindow(app);
        Click(window.get(), "deleteButton");
        QCOMPARE(app.messages.last().text, QString("请选择要删除的方案。"));
        QCOMPARE(app.messages.last().icon, MessageIcon::Error);
    }

    // No tolerance chosen: button 0 comes on and the numbers of every plan are given.
    void testWithoutToleranceUsesZero()
    {
        AppFixture app;
        auto window = OpenedWindow(app);
        TickFirstPlan(window.get());
        // tol0 starts on, so this click turns every tolerance off before the test.
        Click(window.get(), "tol0");
        QVERIFY(!Find<ToggleButton>(window.get(), "tol0")->isChecked());
        Click(window.get(), "testButton");
        QTRY_VERIFY_WITH_TIMEOUT(!window->isBusy(), 15000);
        // The test itself turns tol0 back on when it finds no tolerance chosen.
        QVERIFY(Find<ToggleButton>(window.get(), "tol0")->isChecked());
        const QString lastLine = ResultText(window.get()).section('\n', -1);
        QVERIFY(!lastLine.isEmpty());
        QVERIFY(lastLine.split(' ').first().size() == 3); // 三星: three digits each
    }

    // "测试" with nothing ticked asks the server nothing and says why in the status line.
    void testWithNoPlanTickedAsksNothing()
    {
        AppFixture app;
        auto window = OpenedWindow(app);
        FakeHttpServer server;
        // The fake server records every request, so an empty target list proves none was sent.
        AnswerTestsWith(app, server, QStringLiteral("<html><body>\r\n甲（三星_后三_杀1码_3期_1）[3]\r\n</body></html>").toUtf8());
        Find<QPlainTextEdit>(window.get(), "resultBox")->setPlainText(QStringLiteral("12 34 56"));
        Click(window.get(), "testButton");
        QCOMPARE(Status(window.get()), q(kNoPlanTickedForTest));
        QVERIFY(!window->isBusy());
        // Gives a late request time to reach the server before the check.
        QTest::qWait(300);
        QVERIFY(server.targets().isEmpty());
        QCOMPARE(Status(window.get()), q(kNoPlanTickedForTest));
        QCOMPARE(ResultText(window.get()), QString("12 34 56"));
        QVERIFY(app.messages.messages().isEmpty());
    }

    // A failed request is said in the window's status line; the result keeps its text.
    void failedTestIsQuiet()
    {
        AppFixture app;
        auto window = OpenedWindow(app);
        Find<QPlainTextEdit>(window.get(), "resultBox")->setPlainText(QStringLiteral("12 34 56"));
        net::PlanServiceConfig dead = app.services->planService->config();
        // A local port nothing listens on, so the request fails at once.
        dead.secondPlanServer = QUrl(QStringLiteral("http://127.0.0.1:1"));
        app.services->planService = std::make_unique<net::PlanServiceClient>(dead);
        TickFirstPlan(window.get());
        Click(window.get(), "testButton");
        QTRY_VERIFY_WITH_TIMEOUT(!window->isBusy(), 15000);
        QVERIFY2(Status(window.get()).startsWith("测试失败："), qPrintable(Status(window.get())));
        QCOMPARE(ResultText(window.get()), QString("12 34 56"));
        QVERIFY(app.messages.messages().isEmpty());

        // Refreshing the plan list goes through the same dead client and reports in the status
        // line too, leaving the list empty.
        Click(window.get(), "refreshPlansButton");
        QTRY_VERIFY_WITH_TIMEOUT(!window->isBusy(), 15000);
        QVERIFY(Status(window.get()).startsWith("计划列表读取失败："));
        QCOMPARE(PlanList(window.get())->topLevelItemCount(), 0);
        QVERIFY(app.messages.messages().isEmpty());
    }

    void resultCountCopyAndClear()
    {
        AppFixture app;
        auto window = OpenedWindow(app);
        auto* box = Find<QPlainTextEdit>(window.get(), "resultBox");
        auto* count = Find<QLabel>(window.get(), "countLabel");
        QCOMPARE(count->text(), QString("注数：0 注"));
        Click(window.get(), "copyButton");
        QVERIFY(app.messages.messages().isEmpty()); // an empty box copies nothing

        // The count reads only the numbers after the 生成结果： heading, three here, and copying puts
        // only those numbers on the clipboard.
        box->setPlainText(QStringLiteral("甲（三星）[1]\n生成结果：\n12 34 56"));
        QCOMPARE(count->text(), QString("注数：3 注"));
        Click(window.get(), "copyButton");
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("12 34 56"));
        QCOMPARE(app.messages.last().text, QString("投注号已成功复制到剪切板。"));
        Click(window.get(), "clearButton");
        QCOMPARE(box->toPlainText(), QString());
        QCOMPARE(count->text(), QString("注数：0 注"));

        // The help link answers with an explanation message rather than opening anything.
        ActivateLink(Find<QLabel>(window.get(), "uploadHelpLink"));
        QCOMPARE(app.messages.last().text, QString("通过电脑版上传方案后，可在手机上直接使用。"));
        QVERIFY(Find<QLabel>(window.get(), "uploadLabel")->text() == QString("上传方案"));
    }
};

// QTEST_MAIN builds the application and runs every private slot in turn; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestSchemesWindow)
#include "TestSchemesWindow.moc"
