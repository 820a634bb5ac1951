/*
 * Drives the group-select maker window through its named child widgets and checks what it shows
 * against the command-line tool, its settings file and the message log. Each slot builds its own
 * AppFixture, so services, messages and the temporary directory start fresh for every test. The
 * first two tests compare the window's output with RunToolWith runs of "make zx". The others cover
 * validation messages, the two combo rows, the statistics grid and opening the window from
 * MainWindow.
 */
#include "AppFixture.h"
#include "TestPaths.h"
#include "ToolRun.h"
#include "makers/GroupSelectMakerWindow.h"
#include "makers/GroupSelectMaker.h"
#include "makers/MakerSettingsJson.h"
#include "plans/MainWindow.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace qinglan;
using namespace qinglan::app;

namespace {

// The first test clicks the window into the settings this file holds, so the toggles there and the
// file's contents must change together.
const QString kFixture = QStringLiteral(QINGLAN_TEST_DATA_DIR "/makers/group-select-filters.json");

// Gives an empty string for a cell that holds no item, so empty omission cells can be checked
// without a null dereference.
QString Cell(QTableWidget* grid, int row, int column)
{
    const auto* item = grid->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

class TestGroupSelectWindow : public QObject
{
    Q_OBJECT

private slots:
    // Clicked into the state of the tool's settings file: the window, the tool and the file agree.
    void agreesWithTheTool()
    {
        AppFixture app;
        GroupSelectMakerWindow window(*app.services);
        window.show();
        // This sequence of toggles and texts must reproduce the fixture file; one step more or
        // less makes the later settings equality fail.
        Toggle(&window, "baseDigits", "9");
        Toggle(&window, "bankerDigits", "0");
        Toggle(&window, "bankerCounts", "bankerCount0");
        Find<QPlainTextEdit>(&window, "bankerGroups")->setPlainText("13579  02468");
        Toggle(&window, "groupCounts", "groupCount1");
        Toggle(&window, "groupCounts", "groupCount2");
        Toggle(&window, "sums", "x06");
        Toggle(&window, "sums", "x07");
        Toggle(&window, "spans", "x03");
        Find<QPlainTextEdit>(&window, "combosBox")->setPlainText("24  88");
        Click(&window, "generateButton");
        // An empty message log after generating shows the clicked settings passed validation.
        QVERIFY(app.messages.messages().isEmpty());
        // The boxes were tidied by generation.
        QCOMPARE(BoxText(&window, "bankerGroups"), QString("13579 02468"));
        QCOMPARE(BoxText(&window, "combosBox"), QString("24 88"));

        const auto tool = RunToolWith({"make", "zx", "--settings", kFixture, "--explain"});
        QCOMPARE(tool.exitCode, 0);
        // The tool's output ends with a newline that the result box lacks, hence the appended
        // "\n".
        QCOMPARE(BoxText(&window, "resultBox") + "\n", tool.out);
        // The entry count comes from splitting the trimmed output on single spaces, which matches
        // the count label's "共 N 注" text.
        const QStringList entries = tool.out.trimmed().split(' ');
        QCOMPARE(LabelText(&window, "resultCount"), QStringLiteral("共 %1 注").arg(entries.size()));
        QFile file(kFixture);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto fromFile = makers::GroupSelectSettingsFromJson(file.readAll().toStdString());
        QVERIFY(fromFile.ok());
        // The two tidied fields are overwritten before comparing, so the equality holds whatever
        // spacing the file uses for them.
        auto tidied = *fromFile;
        tidied.banker.groups = "13579 02468";
        tidied.combos = "24 88";
        QVERIFY(window.settings() == tidied);
        // The kill summary is checked against the core maker run on the same settings, not against
        // the window's own run.
        const auto core = makers::MakeGroupSelect(*fromFile);
        QCOMPARE(LabelText(&window, "killSummary"), q(makers::KillSummary(core.outcome->kills)));

        // The complement gives back what the filters and the base digits removed.
        Click(&window, "complementButton");
        // 210 is the result count with no filters (see messages), so the complement is the rest:
        // for example, 30 entries leave 180.
        QCOMPARE(LabelText(&window, "resultCount"), QStringLiteral("共 %1 注").arg(210 - entries.size()));
        QVERIFY(LabelText(&window, "killSummary").isEmpty());
    }

    // A preset saved by the window is a settings file of the tool; loading it restores the window.
    void presetsAndExport()
    {
        AppFixture app;
        const QString preset = app.dir.filePath("presets/zx.json");
        FixedFileChooser chooser(preset);
        QString first;
        {
            GroupSelectMakerWindow window(*app.services);
            window.resultPanel()->setFileChooser(&chooser);
            Toggle(&window, "kinds", "zhushan");
            Toggle(&window, "spans", "x05");
            Click(&window, "groupBig");
            Toggle(&window, "groupCounts", "groupCount1");
            Click(&window, "generateButton");
            first = BoxText(&window, "resultBox");
            QVERIFY(!first.isEmpty());
            Click(&window, "savePresetButton");
        }
        const auto tool = RunToolWith({"make", "zx", "--settings", preset});
        QCOMPARE(tool.out, first + "\n");

        GroupSelectMakerWindow window(*app.services);
        window.resultPanel()->setFileChooser(&chooser);
        LoadPreset(&window);
        // zhushan was toggled off before saving, so the loaded preset must keep it off.
        QVERIFY(!IsOn(&window, "kinds", "zhushan"));
        QVERIFY(IsOn(&window, "spans", "x05"));
        Click(&window, "generateButton");
        QCOMPARE(BoxText(&window, "resultBox"), first);

        const QString exported = app.dir.filePath("zx.txt");
        FixedFileChooser exportChooser(exported);
        window.resultPanel()->setFileChooser(&exportChooser);
        Click(&window, "exportButton");
        QFile file(exported);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), first + "\n");
    }

    void messages()
    {
        AppFixture app;
        GroupSelectMakerWindow window(*app.services);
        Click(&window, "generateButton");
        // With nothing selected, generating gives the full 210 entries.
        QCOMPARE(LabelText(&window, "resultCount"), QString("共 210 注"));
        Click(&window, "clearResultButton");
        // Complementing right after clearing the results has nothing to work on and must raise the
        // error.
        Click(&window, "complementButton");
        QCOMPARE(app.messages.last().text, QString("请填写需要反集的号码。"));
        QCOMPARE(app.messages.last().title, QString("错误"));
        QCOMPARE(app.messages.last().icon, MessageIcon::Error);

        Click(&window, "generateButton");
        Toggle(&window, "kinds", "zhushan");
        Toggle(&window, "kinds", "zhului");
        Click(&window, "generateButton");
        QCOMPARE(app.messages.last().text, QString("组三或组六最少要选择一种。"));
        QCOMPARE(app.messages.last().title, QString("提示"));
        // The failed generate leaves the earlier 210 results in place.
        QCOMPARE(LabelText(&window, "resultCount"), QString("共 210 注")); // unchanged
        // Turns zhului back on so that the next generate gets past the kinds check to the
        // banker-group check.
        Toggle(&window, "kinds", "zhului");

        // Group text without a count: the box is tidied all the same.
        Find<QPlainTextEdit>(&window, "bankerGroups")->setPlainText(" 12   34 ");
        Click(&window, "generateButton");
        QCOMPARE(app.messages.last().text, QString("您选择了胆组,但没有选择中出组数。"));
        QCOMPARE(app.messages.last().icon, MessageIcon::Error);
        QCOMPARE(BoxText(&window, "bankerGroups"), QString("12 34"));

        Toggle(&window, "bankerDigits", "5");
        Click(&window, "bankerClear");
        QVERIFY(!IsOn(&window, "bankerDigits", "5"));
    }

    void comboRows()
    {
        AppFixture app;
        GroupSelectMakerWindow window(*app.services);
        Toggle(&window, "comboFirst", "1");
        Toggle(&window, "comboFirst", "3");
        // Each combo row holds one digit, so choosing 3 drops the 1.
        QVERIFY(!IsOn(&window, "comboFirst", "1"));
        Toggle(&window, "comboSecond", "3"); // takes the 3 from the first row
        QVERIFY(!IsOn(&window, "comboFirst", "3"));
        Click(&window, "comboAdd");
        QCOMPARE(app.messages.last().text, QString("所选择的数据不完整。"));
        // With 1 in the first row and 3 in the second, adding appends "13".
        Toggle(&window, "comboFirst", "1");
        Click(&window, "comboAdd");
        // Selecting 5 in the second row takes it from the first row; re-selecting it in the first
        // row leaves the second row needing 6.
        Toggle(&window, "comboFirst", "5");
        Toggle(&window, "comboSecond", "5");
        Toggle(&window, "comboFirst", "5");
        Toggle(&window, "comboSecond", "6");
        Click(&window, "comboAdd");
        QCOMPARE(BoxText(&window, "combosBox"), QString("13 56"));
        // Adding a pair clears both rows.
        QVERIFY(!IsOn(&window, "comboFirst", "5") && !IsOn(&window, "comboSecond", "6"));
    }

    void statisticsGrid()
    {
        AppFixture app;
        QStringList draws = {"80317", "12553", "11555", "98765"};
        for (int i = 0; i < 8; ++i)
            draws << QStringLiteral("0000%1").arg(i % 3);
        app.addDraws(draws);
        GroupSelectMakerWindow window(*app.services);
        QTableWidget* grid = window.grid();
        QCOMPARE(grid->rowCount(), 12); // filled when the window opens
        // Group digits are the last three positions sorted: 80317 gives 3, 1, 7, shown as "137".
        QCOMPARE(Cell(grid, 0, 2), QString("137"));
        QCOMPARE(Cell(grid, 0, 5), QString("组六"));
        // 12553 gives 553, a group-three shown as "35" and coloured red; 11555 gives 555, shown as
        // 豹子 in green.
        QCOMPARE(Cell(grid, 1, 2), QString("35"));
        QCOMPARE(grid->item(1, 5)->foreground().color(), QColor(255, 0, 0));
        QCOMPARE(Cell(grid, 2, 5), QString("豹子"));
        QCOMPARE(grid->item(2, 5)->foreground().color(), QColor(0, 255, 0));
        // Window 10 over 12 rows: rows 0-2 carry omissions, the nine oldest none.
        QCOMPARE(Cell(grid, 0, 6 + 8), QString("0")); // 8 is in 80317
        // 4 appears in none of the ten draws of the window, so its omission equals the window
        // size.
        QCOMPARE(Cell(grid, 0, 6 + 4), QString("10"));
        QCOMPARE(Cell(grid, 2, 6 + 9), QString("1"));
        QVERIFY(Cell(grid, 3, 6).isEmpty() && Cell(grid, 11, 15).isEmpty());
        QCOMPARE(grid->horizontalHeaderItem(2)->text(), QString("组选\n号码"));

        // 统计号 mode at the next refresh: 8 is not at 百 十 个 of 80317.
        Find<QComboBox>(&window, "omissionSourceBox")->setCurrentIndex(1);
        // Changing the source box alone leaves the grid as it is until the refresh.
        QCOMPARE(Cell(grid, 0, 6 + 8), QString("0"));
        Click(&window, "refreshButton");
        QCOMPARE(Cell(grid, 0, 6 + 8), QString("10"));

        // Two positions: the message, and the grid stays.
        Toggle(&window, "positions", "ge");
        Click(&window, "refreshButton");
        QCOMPARE(app.messages.last().text, QString("组选只针对三星玩法，请选择不同的三个位置。"));
        QCOMPARE(grid->rowCount(), 12);
        QCOMPARE(Cell(grid, 0, 6 + 8), QString("10"));
        Toggle(&window, "positions", "wan");
        Click(&window, "refreshButton");
        // With wan on, the positions become 万 百 十, which gives 8, 3, 1 from 80317.
        QCOMPARE(Cell(grid, 0, 2), QString("138")); // 万 百 十 of 80317
    }

    void openedFromTheMainWindow()
    {
        AppFixture app;
        // The current user is set before MainWindow is built.
        app.services->currentUser = QStringLiteral("demo");
        MainWindow main(*app.services);
        main.show();
        QWidget* window = main.openToolWindow(ToolWindow::GroupSelect);
        QVERIFY(qobject_cast<GroupSelectMakerWindow*>(window));
        QCOMPARE(window->windowTitle(), QString("青岚组选做号"));
    }
};

// Provides the test's main function. The moc include is required because the Q_OBJECT class is
// declared in this source file.
QTEST_MAIN(TestGroupSelectWindow)
#include "TestGroupSelectWindow.moc"
