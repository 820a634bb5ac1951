/*
 * Drives the five-star and pattern-history windows through their named child widgets and checks
 * what they show, what they report through the fixture's message log and what they leave behind.
 * Each test builds a FiveStarApp, so every window reads a copied data.db plus the draws the test
 * lists. Generation runs in the background, so tests click "generateButton", poll generating() or
 * the count label for up to 20 seconds, and only then read "resultBox". One test writes the
 * window's settings to JSON and runs qinglan-tool on the same data folder to compare the two
 * outputs.
 */
#include "AppFixture.h"
#include "TestPaths.h"
#include "ToolRun.h"
#include "draws/PairHistoryWindow.h"
#include "makers/FiveStarMakerWindow.h"
#include "makers/MakerSettingsJson.h"

#include <QApplication>
#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableWidget>

using namespace qinglan;
using namespace qinglan::app;

namespace {

// Returns the text of the "resultCount" label, where the window puts its progress text or the
// final count.
QString Count(QWidget* window)
{
    return Find<QLabel>(window, "resultCount")->text();
}

// A fixture with data.db in its data folder and the given draws, newest first, in the history.
struct FiveStarApp
{
    // The draws go in after data.db is copied, so the copied database and the added draws sit
    // together in the fixture's data folder.
    explicit FiveStarApp(const QStringList& numbersNewestFirst = {})
    {
        QFile::copy(QStringLiteral(QINGLAN_BUILD_DATA_DIR "/data.db"), app.dir.filePath(QStringLiteral("data.db")));
        app.addDraws(numbersNewestFirst);
    }
    AppFixture app;
};

} // namespace

class TestFiveStarWindow : public QObject
{
    Q_OBJECT

private slots:
    // The label and generating() change as soon as the click returns, before any result exists,
    // which shows the work runs off the interface thread. With no filter every five-digit string
    // from 00000 to 99999 is kept, 10^5 = 100000 in all, listed in ascending order.
    void noFilterGivesEveryNumberOffTheInterfaceThread()
    {
        FiveStarApp fixture;
        FiveStarMakerWindow window(*fixture.app.services);
        window.show();
        Click(&window, "generateButton");
        QCOMPARE(Count(&window), QStringLiteral("正在做号..."));
        QVERIFY(window.generating());
        QTRY_COMPARE_WITH_TIMEOUT(Count(&window), QStringLiteral("共 100000 注"), 20000);
        QVERIFY(!window.generating());
        const QString result = BoxText(&window, "resultBox");
        QVERIFY(result.startsWith(QStringLiteral("00000 00001 ")));
        QVERIFY(result.endsWith(QStringLiteral(" 99999")));
    }

    // The window and qinglan-tool give the same numbers for the same settings.
    void agreesWithTheTool()
    {
        // Draws are listed newest first, so "12345" is both the newest draw and the oldest one;
        // with 3 periods only the first three are read.
        FiveStarApp fixture({"12345", "01112", "01111", "12345"});
        FiveStarMakerWindow window(*fixture.app.services);
        window.show();
        Find<QLineEdit>(&window, "pairSumPeriods")->setText(QStringLiteral("3"));
        Click(&window, "pairSumsLoad");
        const QStringList lists = BoxText(&window, "pairSumsBox").split(' ');
        QCOMPARE(lists.size(), 3); // 12345, 01112 and 01111 each once
        QVERIFY(lists.contains(QStringLiteral("1,2,3")) && lists.contains(QStringLiteral("1,2")));
        Click(&window, "sizeExtract"); // the newest draw's pattern
        QCOMPARE(BoxText(&window, "sizeBox"), QStringLiteral("小小小小大"));
        QTest::mouseClick(Find<QAbstractButton>(Find<QWidget>(&window, "repeatToggles"), "zhiluoshanma"),
                          Qt::LeftButton);
        QTest::mouseClick(Find<QAbstractButton>(Find<QWidget>(&window, "repeatToggles"), "zhiluorima"),
                          Qt::LeftButton);
        QTest::mouseClick(Find<QAbstractButton>(Find<QWidget>(&window, "groupKinds"), "zhuyaorining"),
                          Qt::LeftButton);
        Find<QPlainTextEdit>(&window, "combosBox")->setPlainText(QStringLiteral("789"));
        const auto settings = window.settings();
        QCOMPARE(settings.repeat, 2); // the smaller of the two toggles
        QCOMPARE(settings.latestDraw, std::string("12345"));

        // The tool must reproduce this exact text, so it is read only after generating() turns
        // false.
        Click(&window, "generateButton");
        QTRY_VERIFY_WITH_TIMEOUT(!window.generating(), 20000);
        const QString shown = BoxText(&window, "resultBox");
        QVERIFY(!shown.isEmpty());

        const QString path = fixture.app.dir.filePath(QStringLiteral("five.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The settings go to the tool through the JSON writer the core uses, so any field the
        // writer drops shows up here as a mismatch.
        file.write(QByteArray::fromStdString(makers::FiveStarSettingsToJson(settings)));
        file.close();
        const auto tool = RunToolWith({"make", "5x", "--settings", path, "--data-dir", fixture.app.dir.path()});
        QCOMPARE(tool.exitCode, 0);
        // Trimming strips the tool's trailing newline before the comparison.
        QVERIFY(tool.out.trimmed() == shown);
    }

    // 直落 compares with the newest draw that has a result, passing over a period without one.
    void repeatTakesTheNewestRealDraw()
    {
        // The newest entry "——" has no result, so "12345" is the draw compared with, and "99999"
        // is never reached.
        FiveStarApp fixture({"——", "12345", "99999"});
        FiveStarMakerWindow window(*fixture.app.services);
        window.show();
        QTest::mouseClick(Find<QAbstractButton>(Find<QWidget>(&window, "repeatToggles"), "zhiluorima"),
                          Qt::LeftButton);
        Click(&window, "generateButton");
        QTRY_VERIFY_WITH_TIMEOUT(!window.generating(), 20000);
        const QStringList numbers = BoxText(&window, "resultBox").split(' ');
        // 21435 matches 12345 only in the last position and survives, while 12999 (first two
        // digits) and 99345 (last three) match it in more positions and are dropped.
        QVERIFY(numbers.contains(QStringLiteral("21435")));
        QVERIFY(!numbers.contains(QStringLiteral("12999")));
        QVERIFY(!numbers.contains(QStringLiteral("99345")));
        // Passing over the empty period must not raise any message.
        QVERIFY(fixture.app.messages.messages().isEmpty());
    }

    // Without any draw that has a result, 直落 has nothing to compare with: it says so.
    void repeatWithoutARealDrawIsRefused()
    {
        FiveStarApp fixture({"——"});
        FiveStarMakerWindow window(*fixture.app.services);
        window.show();
        QTest::mouseClick(Find<QAbstractButton>(Find<QWidget>(&window, "repeatToggles"), "zhiluoyima"),
                          Qt::LeftButton);
        Click(&window, "generateButton");
        QTRY_VERIFY_WITH_TIMEOUT(!window.generating(), 20000);
        // Generation still finishes: the refusal ends it with an empty result rather than leaving
        // it running.
        QCOMPARE(fixture.app.messages.last().text, QStringLiteral("没有可用的最新开奖号码（五位数字），无法杀直落。"));
        QCOMPARE(Count(&window), QStringLiteral("共 0 注"));
    }

    // "反集", "复制" and "导出…" wait for a running generation instead of reading a half-made result.
    void resultButtonsWaitForTheGeneration()
    {
        FiveStarApp fixture;
        FiveStarMakerWindow window(*fixture.app.services);
        window.show();
        // These are the three buttons that read the result box and must stay disabled while it is
        // being filled.
        const char* readers[] = {"complementButton", "copyButton", "exportButton"};
        Click(&window, "generateButton");
        QVERIFY(window.generating());
        for (const char* name : readers)
            QVERIFY2(!Find<QAbstractButton>(&window, name)->isEnabled(), name);
        QTRY_VERIFY_WITH_TIMEOUT(!window.generating(), 20000);
        for (const char* name : readers)
            QVERIFY2(Find<QAbstractButton>(&window, name)->isEnabled(), name);
        // The count shows the whole unfiltered set, so the result the buttons read once enabled is
        // the finished one.
        QCOMPARE(Count(&window), QStringLiteral("共 100000 注"));
    }

    // Closing while generating must stop the work at once and must not later fill the result box
    // or raise a message.
    void closingCancelsAndWritesNothing()
    {
        FiveStarApp fixture;
        auto* window = new FiveStarMakerWindow(*fixture.app.services);
        // Without this, closing would delete the window and the checks below would read freed
        // memory.
        window->setAttribute(Qt::WA_DeleteOnClose, false); // kept to read its result box after closing
        window->show();
        // Text put in the result box before generating is gone afterward, so the check below shows
        // the box holds neither the old text nor a late result.
        Find<QPlainTextEdit>(window, "resultBox")->setPlainText(QStringLiteral("12345"));
        Click(window, "generateButton");
        QVERIFY(window->generating());
        window->close();
        QVERIFY(!window->generating());
        // Gives any result still queued from the cancelled work time to arrive, so an empty box
        // here means none did.
        QTest::qWait(300);
        QCOMPARE(BoxText(window, "resultBox"), QString());
        QVERIFY(fixture.app.messages.messages().isEmpty());
        delete window;
    }

    // The window is never shown; extraction and its error path work on a hidden window.
    void periodBoxMustHoldANumber()
    {
        FiveStarApp fixture({"12345"});
        FiveStarMakerWindow window(*fixture.app.services);
        Find<QPlainTextEdit>(&window, "recentBox")->setPlainText(QStringLiteral("54321"));
        // A value with a letter is rejected with an error and the box keeps its earlier text.
        Find<QLineEdit>(&window, "recentPeriods")->setText(QStringLiteral("5a"));
        Click(&window, "recentExtract");
        QCOMPARE(fixture.app.messages.last().text, QStringLiteral("请输入正确的期数。"));
        QCOMPARE(fixture.app.messages.last().title, QStringLiteral("错误"));
        QCOMPARE(BoxText(&window, "recentBox"), QStringLiteral("54321"));
        // Asking for more periods than there are draws is accepted: the single draw "12345" fills
        // the box.
        Find<QLineEdit>(&window, "recentPeriods")->setText(QStringLiteral("5000"));
        Click(&window, "recentExtract");
        QCOMPARE(BoxText(&window, "recentBox"), QStringLiteral("12345"));
    }

    void pickerButtonsOpenThePickerOnTheirBox()
    {
        FiveStarApp fixture({"12345"});
        FiveStarMakerWindow window(*fixture.app.services);
        Find<QPlainTextEdit>(&window, "parityBox")->setPlainText(QStringLiteral("奇奇奇奇奇"));
        Click(&window, "parityPick");
        QWidget* picker = nullptr;
        // The picker is a top-level window, found by object name; if several visible ones match,
        // the last one listed is taken.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("PatternPickerWindow") && top->isVisible())
                picker = top;
        }
        QVERIFY(picker);
        // The title tells which kind of pattern the picker was opened for, here the one tied to
        // "parityPick".
        QCOMPARE(picker->windowTitle(), QStringLiteral("青岚选择奇偶"));
        picker->close();
    }

    // The picker's 32 patterns stand in three columns, every one in sight without scrolling.
    void pickerShowsThreeWholeColumns()
    {
        FiveStarApp fixture({"12345"});
        FiveStarMakerWindow window(*fixture.app.services);
        window.show();
        Click(&window, "sizePick");
        QWidget* picker = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("PatternPickerWindow") && top->isVisible())
                picker = top;
        }
        QVERIFY(picker);
        // Item rectangles are only meaningful once the picker is laid out and shown on screen.
        QVERIFY(QTest::qWaitForWindowExposed(picker));
        auto* list = Find<QListWidget>(picker, "patternList");
        QCOMPARE(list->count(), 32);
        QSet<int> columns;
        for (int i = 0; i < list->count(); ++i) {
            const QRect place = list->visualItemRect(list->item(i));
            // Each item's rectangle must lie wholly inside the viewport; on failure the message
            // gives the item's text, place and size against the viewport's size.
            QVERIFY2(list->viewport()->rect().contains(place),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4×%5 outside %6×%7")
                                    .arg(list->item(i)->text())
                                    .arg(place.x())
                                    .arg(place.y())
                                    .arg(place.width())
                                    .arg(place.height())
                                    .arg(list->viewport()->width())
                                    .arg(list->viewport()->height())));
            // Items in one column share an x coordinate, so the count of distinct x values is the
            // count of columns.
            columns.insert(place.x());
        }
        QCOMPARE(columns.size(), 3);
        QVERIFY(!list->horizontalScrollBar()->isVisible());
        QVERIFY(!list->verticalScrollBar()->isVisible());
        picker->close();
    }

    void historyListsDrawsWithOmissions()
    {
        // Three draws fill three rows; the omission column shows "0", "1" and an empty cell for
        // the last row.
        FiveStarApp fixture({"12345", "54321", "11111"});
        FiveStarMakerWindow window(*fixture.app.services);
        window.show();
        Click(&window, "pairSumsHistory");
        PairHistoryWindow* history = window.historyWindow();
        QVERIFY(history);
        auto* grid = history->grid();
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->horizontalHeaderItem(2)->text(), QStringLiteral("二码和"));
        const QStringList omissions = {"0", "1", ""};
        for (int r = 0; r < 3; ++r)
            QCOMPARE(grid->item(r, 3)->text(), omissions[r]);
        // Row 0 shows "003" in its first column and the pair-sum list of that row in column 2.
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("003"));
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("3,4,5,6,7,8,9"));
        // The same accessor then returns the window holding pair differences, with its own header
        // and values.
        Click(&window, "pairDiffsHistory");
        QCOMPARE(window.historyWindow()->grid()->horizontalHeaderItem(2)->text(), QStringLiteral("二码差"));
        QCOMPARE(window.historyWindow()->grid()->item(0, 2)->text(), QStringLiteral("1,2,3,4"));
        window.historyWindow()->close();
    }

    void unknownShowTypeCloses()
    {
        FiveStarApp fixture({"12345"});
        // The number 3 is passed as the show type, which the window does not accept, so it closes
        // itself after show().
        auto* history = new PairHistoryWindow(*fixture.app.services, 3);
        QPointer<PairHistoryWindow> guard(history);
        history->setAttribute(Qt::WA_DeleteOnClose);
        history->show();
        // With delete-on-close set, closing deletes the window and the QPointer turns null, which
        // is what the test waits for.
        QTRY_VERIFY(guard.isNull());
    }
};

// QTEST_MAIN supplies the QApplication these widget tests need; the moc include builds the slots
// declared in this file.
QTEST_MAIN(TestFiveStarWindow)
#include "TestFiveStarWindow.moc"
