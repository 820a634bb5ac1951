#include "AppFixture.h"
#include "TestSupport.h"
#include "backtest/BacktestWindow.h"
#include "backtest/PlanTableWindow.h"
#include "betting/BettingPlan.h"
#include "text/WriteFailure.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>

using namespace qinglan;
using namespace qinglan::app;

namespace {

QStringList Row(QAbstractItemModel* model, int row)
{
    QStringList cells;
    for (int column = 0; column < model->columnCount(); ++column)
        cells << model->index(row, column).data().toString();
    return cells;
}

void Type(QWidget* window, const char* name, const QString& text)
{
    auto* edit = Find<QLineEdit>(window, name);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace

class TestPlanTableWindow : public QObject
{
    Q_OBJECT

private slots:
    // 10 bets of 2 元, a hit paying 100 元, 利润率 10 %: each step the least multiple whose hit
    // pays 10 % over all spent since the first step, m ≥ S·110 / (100·100 − 110·20) with S the
    // spending before it.
    void showsTheHandWorkedTable()
    {
        AppFixture app;
        PlanTableWindow window(*app.services);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Find<QSpinBox>(&window, "betsBox")->setValue(10);
        Find<QDoubleSpinBox>(&window, "costBox")->setValue(2);
        Find<QDoubleSpinBox>(&window, "prizeBox")->setValue(100);
        auto* kinds = Find<QComboBox>(&window, "planKindBox");
        kinds->setCurrentIndex(kinds->findText("利润率"));
        Type(&window, "planValueEdit", "10");
        Find<QSpinBox>(&window, "stepsBox")->setValue(6);
        auto* model = Find<QTableView>(&window, "planTable")->model();
        QCOMPARE(model->rowCount(), 6);
        // S = 0: m = 1, 20 spent, a hit returns 100, 80 over 20 = 400 %.
        QCOMPARE(Row(model, 0), (QStringList{"1", "1", "20.00", "20.00", "100.00", "80.00", "400.00%"}));
        // S = 20: 2200 / 7800 → 1; 40 spent, 60 over 40.
        QCOMPARE(Row(model, 1), (QStringList{"2", "1", "20.00", "40.00", "100.00", "60.00", "150.00%"}));
        // S = 40: 4400 / 7800 → 1; 60 spent, 40 over 60.
        QCOMPARE(Row(model, 2), (QStringList{"3", "1", "20.00", "60.00", "100.00", "40.00", "66.67%"}));
        // S = 60: 6600 / 7800 → 1; 80 spent, 20 over 80.
        QCOMPARE(Row(model, 3), (QStringList{"4", "1", "20.00", "80.00", "100.00", "20.00", "25.00%"}));
        // S = 80: 8800 / 7800 → 2; 40 more, 120 spent, 200 back, 80 over 120.
        QCOMPARE(Row(model, 4), (QStringList{"5", "2", "40.00", "120.00", "200.00", "80.00", "66.67%"}));
        // S = 120: 13200 / 7800 → 2; 160 spent, 40 over 160.
        QCOMPARE(Row(model, 5), (QStringList{"6", "2", "40.00", "160.00", "200.00", "40.00", "25.00%"}));
        QCOMPARE(LabelText(&window, "totalLabel"), QString("6 期全部不中，共亏 160.00 元。"));

        // The window's table is the core's.
        betting::PlanTableRequest request;
        request.bets = 10;
        request.costPerBet = 200;
        request.prize = 10000;
        request.plan.kind = betting::PlanKind::ProfitRate;
        request.plan.profitPercent = 10;
        request.steps = 6;
        const auto core = betting::BuildPlanTable(request);
        QVERIFY(core.ok());
        QVERIFY(window.table());
        QCOMPARE(window.table()->steps, core->steps);

        // "复制" puts the text table on the clipboard; "导出…" writes the CSV.
        QGuiApplication::clipboard()->clear();
        Click(&window, "copyButton");
        QCOMPARE(QGuiApplication::clipboard()->text(), q(betting::PlanTableText(*core, false)));
        const QString path = app.dir.filePath("plan.csv");
        FixedFileChooser chooser(path);
        window.setFileChooser(&chooser);
        Click(&window, "exportButton");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), q(betting::PlanTableText(*core, true)));
        QVERIFY(file.seek(0));
        QCOMPARE(QString::fromUtf8(file.readLine()),
                 QString("step,multiple,cost,total,return,profit,rate\n"));
        QVERIFY(app.messages.messages().isEmpty());
    }

    // An export the disk does not take is named in words, not as Qt's "unknown error", and leaves
    // no file behind. The disk here is a file-size limit of 16 bytes (EFBIG): a full disk (ENOSPC)
    // takes the same way to its words, "写入失败：磁盘已满".
    void exportThatCannotBeWrittenSaysWhy()
    {
        AppFixture app;
        PlanTableWindow window(*app.services);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Find<QDoubleSpinBox>(&window, "prizeBox")->setValue(100);
        const QString path = app.dir.filePath("plan.csv");
        FixedFileChooser chooser(path);
        window.setFileChooser(&chooser);
        rlimit before{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        small.rlim_cur = 16;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        Click(&window, "exportButton");
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);
        QCOMPARE(app.messages.messages().size(), 1);
        QCOMPARE(app.messages.last().icon, MessageIcon::Error);
        QCOMPARE(app.messages.last().text, q(WriteFailureText(EFBIG)) + "（" + QDir::toNativeSeparators(path) + "）");
        QCOMPARE(app.messages.last().text.left(5), QString("写入失败："));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(q(WriteFailureText(ENOSPC)), QString("写入失败：磁盘已满"));
    }

    // Every change works the table out again; a rate no hit can reach is said in the status line.
    void recomputesAndSaysWhatIsWrong()
    {
        AppFixture app;
        PlanTableWindow window(*app.services);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Find<QSpinBox>(&window, "betsBox")->setValue(10);
        Find<QDoubleSpinBox>(&window, "costBox")->setValue(2);
        Find<QDoubleSpinBox>(&window, "prizeBox")->setValue(100);
        auto* kinds = Find<QComboBox>(&window, "planKindBox");
        kinds->setCurrentIndex(kinds->findText("翻倍"));
        Type(&window, "planValueEdit", "2");
        Find<QSpinBox>(&window, "stepsBox")->setValue(4);
        auto* model = Find<QTableView>(&window, "planTable")->model();
        QCOMPARE(Row(model, 3), (QStringList{"4", "8", "160.00", "300.00", "800.00", "500.00", "166.67%"}));
        Find<QSpinBox>(&window, "stepsBox")->setValue(5);
        QCOMPARE(model->rowCount(), 5);
        QCOMPARE(LabelText(&window, "totalLabel"), QString("5 期全部不中，共亏 620.00 元。"));

        // 10 bets of 2 元 for a prize of 20 元: no multiple pays 10 % more.
        kinds->setCurrentIndex(kinds->findText("利润率"));
        Find<QDoubleSpinBox>(&window, "prizeBox")->setValue(20);
        auto* status = Find<QLabel>(&window, "planStatus");
        QVERIFY(status->isVisible());
        QCOMPARE(status->text(), q(betting::kMessageRateUnreachable));
        QCOMPARE(model->rowCount(), 0);
        // Nothing to export: the button is off and its tip says why.
        auto* exportButton = Find<QPushButton>(&window, "exportButton");
        QVERIFY(!exportButton->isEnabled());
        QCOMPARE(exportButton->toolTip(),
                 "计划表是空的，没有可导出的内容：" + q(betting::kMessageRateUnreachable));
        QVERIFY(app.messages.messages().isEmpty());
        Find<QDoubleSpinBox>(&window, "prizeBox")->setValue(100);
        QVERIFY(!status->isVisible());
        QCOMPARE(model->rowCount(), 5);
        QVERIFY(exportButton->isEnabled());
        QCOMPARE(exportButton->toolTip(), QString());

        // A table whose first step is already beyond every multiple is empty too.
        kinds->setCurrentIndex(kinds->findText("固定"));
        Type(&window, "planValueEdit", "2");
        Find<QSpinBox>(&window, "multipleBox")->setValue(static_cast<int>(betting::kMostPlanMultiple));
        QCOMPARE(model->rowCount(), 0);
        QVERIFY(!exportButton->isEnabled());
        QVERIFY2(exportButton->toolTip().startsWith("计划表是空的，没有可导出的内容：第 1 步"),
                 qPrintable(exportButton->toolTip()));
        // No total of nothing: why there is no step is in the status line.
        QCOMPARE(LabelText(&window, "totalLabel"), QString());
        QVERIFY(status->isVisible());
        QVERIFY2(status->text().startsWith("第 1 步的倍数将超过") && status->text().endsWith("计划表一步也排不出。"),
                 qPrintable(status->text()));
        const QString path = app.dir.filePath("empty.csv");
        FixedFileChooser chooser(path);
        window.setFileChooser(&chooser);
        QTest::mouseClick(exportButton, Qt::LeftButton);
        QVERIFY(!QFile::exists(path));
    }

    // "倍投计划表…" of the back-test window opens the table with its cost and prize.
    void opensFromTheBacktestWindow()
    {
        AppFixture app;
        BacktestWindow backtest(*app.services, backtest::MakerKind::ThreeStar);
        backtest.setAttribute(Qt::WA_DeleteOnClose, false);
        backtest.show();
        QVERIFY(QTest::qWaitForWindowExposed(&backtest));
        Find<QSpinBox>(&backtest, "multipleBox")->setValue(2);
        // The plan chosen in the back-test window comes along.
        PlanChoice choice = backtest.planChoice();
        choice.kind = betting::PlanKind::Doubling;
        choice.value() = "3";
        choice.maxMultiple = 81;
        backtest.setPlanChoice(choice);
        Click(&backtest, "planTableButton");
        auto* window = backtest.findChild<PlanTableWindow*>();
        QVERIFY(window != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(Find<QDoubleSpinBox>(window, "costBox")->value(), 2.0);
        QCOMPARE(Find<QDoubleSpinBox>(window, "prizeBox")->value(), 1000.0);
        QVERIFY(window->table());
        const auto request = window->request();
        QVERIFY(request.ok());
        QCOMPARE(request.value().plan.kind, betting::PlanKind::Doubling);
        QCOMPARE(request.value().plan.factor, 3);
        QCOMPARE(request.value().plan.maxMultiple, std::int64_t(81));
        // The back-test's 倍数 is the starting multiple: ×2, ×6, ×18, ×54, then 162 passes 限倍 81.
        QCOMPARE(Find<QSpinBox>(window, "multipleBox")->value(), 2);
        QCOMPARE(request.value().plan.baseMultiple, std::int64_t(2));
        auto* model = Find<QTableView>(window, "planTable")->model();
        QCOMPARE(model->rowCount(), 4);
        QCOMPARE(Row(model, 1).value(1), QString("6"));
        QCOMPARE(Row(model, 3).value(1), QString("54"));
    }
};

QTEST_MAIN(TestPlanTableWindow)
#include "TestPlanTableWindow.moc"
