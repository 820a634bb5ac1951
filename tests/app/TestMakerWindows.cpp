#include "AppFixture.h"
#include "EndlessInput.h"
#include "EventLoopPause.h"
#include "ToolRun.h"
#include "backtest/BacktestWindow.h"
#include "draws/HistoryDownloadWindow.h"
#include "draws/DrawStatisticsWindow.h"
#include "draws/PairHistoryWindow.h"
#include "makers/TwoStarMakerWindow.h"
#include "makers/ThreeStarMakerWindow.h"
#include "makers/FourStarMakerWindow.h"
#include "makers/FiveStarMakerWindow.h"
#include "makers/GroupSelectMakerWindow.h"
#include "lists/VerificationWindow.h"
#include "lists/IntersectionWindow.h"
#include "makers/PatternPickerWindow.h"
#include "makers/MakerSettingsJson.h"
#include "plans/LoginWindow.h"
#include "plans/MainWindow.h"
#include "plans/RegistrationWindow.h"
#include "schemes/SchemesWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include <memory>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace qinglan;

namespace {

// The POSIX record locks this process holds on the file, as /proc/locks lists them.
QStringList LocksOn(const QString& path)
{
    struct stat file {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return {};
    const QString id = QStringLiteral("%1:%2:%3")
                           .arg(major(file.st_dev), 2, 16, QLatin1Char('0'))
                           .arg(minor(file.st_dev), 2, 16, QLatin1Char('0'))
                           .arg(file.st_ino);
    QFile locks("/proc/locks");
    if (!locks.open(QIODevice::ReadOnly))
        return {};
    QStringList found;
    for (const QString& line : QString::fromLatin1(locks.readAll()).split('\n')) {
        const QStringList fields = line.simplified().split(' ');
        if (fields.size() > 5 && fields[1] == "POSIX" && fields[4] == QString::number(::getpid()) && fields[5] == id)
            found << line;
    }
    return found;
}

} // namespace
using namespace qinglan::app;

namespace {

// Writes `json` to path, loads it into the window through "载入设置…" with the chooser (which
// answers path) and answers how long the window stood still meanwhile (EventLoopPause).
qint64 PauseOfLoading(QWidget* window, FixedFileChooser& chooser, const QString& path, const QByteArray& json)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size())
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        qFatal("the maker window was not shown");
    window->findChild<ResultPanel*>()->setFileChooser(&chooser);
    EventLoopPause pause;
    pause.start();
    LoadPreset(window);
    if (!pause.finish())
        qFatal("the maker window stopped answering");
    return pause.longestMs();
}

} // namespace

using WindowFactory = std::function<QWidget*(AppServices&, QPlainTextEdit* pickerTarget)>;
Q_DECLARE_METATYPE(WindowFactory)

namespace {

// Presses a key where the keyboard is: the window's focused control, or the window itself.
void PressKey(QWidget* window, Qt::Key key)
{
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, key);
}

// The controls a user works with, as a screen reader would list them.
bool IsControl(QWidget* widget)
{
    return qobject_cast<QAbstractButton*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
           qobject_cast<QComboBox*>(widget) || qobject_cast<QLineEdit*>(widget) ||
           qobject_cast<QTableWidget*>(widget);
}

} // namespace

class TestMakerWindows : public QObject
{
    Q_OBJECT

private slots:
    // The window's clicks and the core call on the same settings give the same list.
    void twoStarAgreesWithTheCore()
    {
        AppFixture app;
        TwoStarMakerWindow window(*app.services);
        window.show();
        Click(&window, "quickBig");
        Click(&window, "generateButton");
        QCOMPARE(LabelText(&window, "resultCount"), QString("共 25 注"));

        Toggle(&window, "junkTens", "5");
        Toggle(&window, "junkTens", "6");
        Toggle(&window, "junkOnes", "8");
        Toggle(&window, "junkOnes", "7");
        Click(&window, "junkAdd");
        Click(&window, "junkAdd"); // already there: added once
        QCOMPARE(Find<QPlainTextEdit>(&window, "junkCompound")->toPlainText(), QString("56*78"));
        Toggle(&window, "sums", "x18");
        Toggle(&window, "sizes", "dada");
        Toggle(&window, "sizes", "dada");
        Toggle(&window, "parities", "jiji");
        Toggle(&window, "bankerDigits", "9");
        Toggle(&window, "bankerCounts", "bankerCount0");
        Toggle(&window, "bankerCounts", "bankerCount1");
        Click(&window, "generateButton");

        makers::TwoStarSettings settings;
        settings.rows = {"56789", "56789"};
        settings.compound = "56*78";
        settings.sums = {18};
        settings.parity = {"奇奇"};
        settings.banker.digits = "9";
        settings.banker.counts = {0, 1};
        const auto expected = makers::MakeTwoStar(settings);
        QVERIFY(expected.ok());
        QCOMPARE(BoxText(&window, "resultBox"), q(expected->result));
        QCOMPARE(LabelText(&window, "killSummary"), q(makers::KillSummary(expected->kills)));
        QVERIFY(LabelText(&window, "killSummary").contains("垃圾复式 −"));

        // A stopped generation keeps the previous result.
        const QString before = BoxText(&window, "resultBox");
        Toggle(&window, "bankerCounts", "bankerCount0");
        Toggle(&window, "bankerCounts", "bankerCount1");
        Click(&window, "generateButton");
        QCOMPARE(app.messages.last().text, QString("您选择了胆码,但没有选择中出胆数。"));
        QCOMPARE(app.messages.last().title, QString("提示"));
        QCOMPARE(BoxText(&window, "resultBox"), before);
    }

    void resultButtons()
    {
        AppFixture app;
        TwoStarMakerWindow window(*app.services);
        // An empty result copies nothing and says so; the clipboard keeps what it held.
        QApplication::clipboard()->setText("held before");
        Click(&window, "copyButton");
        QCOMPARE(app.messages.last().text, QString("没有可复制的投注号：做号结果是空的。"));
        QCOMPARE(QApplication::clipboard()->text(), QString("held before"));
        Find<QPlainTextEdit>(&window, "resultBox")->setPlainText(" \n ");
        Click(&window, "copyButton");
        QCOMPARE(app.messages.messages().size(), 2);
        QCOMPARE(app.messages.last().text, QString("没有可复制的投注号：做号结果是空的。"));
        Click(&window, "complementButton");
        QCOMPARE(LabelText(&window, "resultCount"), QString("共 100 注"));
        Find<QPlainTextEdit>(&window, "resultBox")->setPlainText("55 12 55");
        Click(&window, "complementButton");
        Click(&window, "complementButton");
        QCOMPARE(BoxText(&window, "resultBox"), QString("12 55"));
        Click(&window, "copyButton");
        QCOMPARE(QApplication::clipboard()->text(), QString("12 55"));
        QCOMPARE(app.messages.last().text, QString("投注号已成功复制到剪切板。"));
        Click(&window, "clearResultButton");
        QCOMPARE(LabelText(&window, "resultCount"), QString("共 0 注"));

        Click(&window, "junkAdd");
        QCOMPARE(app.messages.last().text, QString("所选择的断组数据不完整。"));
        // Banker-group quick buttons add a class once.
        Click(&window, "groupBig");
        Click(&window, "groupSmall");
        Click(&window, "groupBig");
        QCOMPARE(Find<QPlainTextEdit>(&window, "bankerGroups")->toPlainText(), QString("56789 01234"));
        Toggle(&window, "groupCounts", "groupCount2");
        Click(&window, "groupsClear");
        QVERIFY(Find<QPlainTextEdit>(&window, "bankerGroups")->toPlainText().isEmpty());
        QVERIFY(!IsOn(&window, "groupCounts", "groupCount2"));
    }

    // Saved, reopened, loaded: the same result; the tool reads the same file the same way.
    void presetsAndExport()
    {
        AppFixture app;
        const QString presetPath = app.dir.filePath("presets/mine.json");
        FixedFileChooser chooser(presetPath);
        QString firstResult;
        {
            ThreeStarMakerWindow window(*app.services);
            window.resultPanel()->setFileChooser(&chooser);
            Click(&window, "quickOdd");
            Toggle(&window, "shapes", "shangjieti");
            Toggle(&window, "sums", "x15");
            Find<QPlainTextEdit>(&window, "compoundBox")->setPlainText("13*57*9");
            Click(&window, "generateButton");
            firstResult = BoxText(&window, "resultBox");
            Click(&window, "savePresetButton");
            QCOMPARE(chooser.lastSuggestion, app.dir.filePath("presets/三星做号.json"));
            QVERIFY(QFile::exists(presetPath));
        }
        ThreeStarMakerWindow window(*app.services);
        window.resultPanel()->setFileChooser(&chooser);
        LoadPreset(&window);
        QVERIFY(IsOn(&window, "shapes", "shangjieti"));
        QVERIFY(!IsOn(&window, "baseRow0", "2"));
        Click(&window, "generateButton");
        QCOMPARE(BoxText(&window, "resultBox"), firstResult);

        const auto tool = RunToolWith({"make", "3x", "--settings", presetPath});
        QCOMPARE(tool.exitCode, 0);
        QCOMPARE(tool.out, firstResult + "\n");

        const QString exportPath = app.dir.filePath("result.txt");
        FixedFileChooser exportChooser(exportPath);
        window.resultPanel()->setFileChooser(&exportChooser);
        Click(&window, "exportButton");
        QFile exported(exportPath);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(exported.readAll()), firstResult + "\n");

        // A file the window cannot use is refused with a message naming the key.
        QFile bad(presetPath);
        QVERIFY(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bad.write(R"({"shapes": ["组七"]})");
        bad.close();
        window.resultPanel()->setFileChooser(&chooser);
        LoadPreset(&window);
        QCOMPARE(app.messages.last().title, QString("错误"));
        QVERIFY(app.messages.last().text.contains("\"shapes\""));
        QVERIFY(IsOn(&window, "shapes", "shangjieti"));
    }

    // A file dialog answered with one of the database's own files: the window refuses it before
    // anything opens, writes or replaces it, so the database keeps its content and this process
    // keeps SQLite's locks (closing any descriptor of a locked file drops them all).
    void databaseFilesAreRefused_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("save settings over Config.db") << "savePresetButton" << "Config.db";
        QTest::newRow("load settings from the log index") << "loadPresetButton" << "Config.db-shm";
        QTest::newRow("load settings from the log") << "loadPresetButton" << "Config.db-wal";
        QTest::newRow("export onto a journal not yet there") << "exportButton" << "Config.db-journal";
        QTest::newRow("export through a link elsewhere") << "exportButton" << "elsewhere/link.txt";
    }
    void databaseFilesAreRefused()
    {
        QFETCH(QString, button);
        QFETCH(QString, chosen);
        AppFixture app;
        app.addDraws({"12345", "67890"});
        QDir(app.dir.path()).mkpath("elsewhere");
        QVERIFY(QFile::link(app.dir.filePath("Config.db"), app.dir.filePath("elsewhere/link.txt")));
        const QString database = app.dir.filePath("Config.db");
        QVERIFY(!LocksOn(database + "-shm").isEmpty());
        const auto before = QFileInfo(database).lastModified();

        ThreeStarMakerWindow window(*app.services);
        FixedFileChooser chooser(app.dir.filePath(chosen));
        window.resultPanel()->setFileChooser(&chooser);
        Click(&window, "quickOdd");
        Click(&window, "generateButton");
        Click(&window, qPrintable(button));
        QCOMPARE(app.messages.last().icon, app::MessageIcon::Warning);
        QVERIFY(app.messages.last().text.contains("是青岚自己的数据库文件"));
        QVERIFY(!QFile::exists(app.dir.filePath("Config.db-journal")));
        QCOMPARE(QFileInfo(database).lastModified(), before);
        QVERIFY2(!LocksOn(database + "-shm").isEmpty(), "the window dropped SQLite's locks");
        QCOMPARE(app.services->configDb->recentDrawNumbers(10).size(), std::size_t(2));
        if (button == "exportButton")
            QCOMPARE(chooser.lastSuggestion, app.dir.filePath("exports/三星做号.txt"));
    }

    // "载入设置…" on what is not a regular file: refused at once, whatever is on the other side,
    // with a message naming the file; the button comes back and the window keeps its settings.
    // The answer has 5 s: a reader that waits fails the check.
    void loadPresetRefusesWhatIsNoRegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"/dev/zero", "endless FIFO", "silent writer"})
            QTest::newRow(kind) << QString(kind);
    }
    void loadPresetRefusesWhatIsNoRegularFile()
    {
        QFETCH(QString, kind);
        AppFixture app;
        std::unique_ptr<EndlessFifo> endless;
        int writer = -1;
        QString path = "/dev/zero";
        if (kind == "endless FIFO") {
            endless = std::make_unique<EndlessFifo>(app.dir);
            path = endless->path();
        } else if (kind == "silent writer") {
            path = app.dir.filePath("silent.fifo");
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            // Open for reading and writing: a writer exists that never writes.
            writer = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
            QVERIFY(writer >= 0);
        }
        TwoStarMakerWindow window(*app.services);
        window.show();
        FixedFileChooser chooser(path);
        window.resultPanel()->setFileChooser(&chooser);
        Click(&window, "quickBig");
        QSignalSpy loaded(window.resultPanel(), &ResultPanel::presetLoaded);
        Click(&window, "loadPresetButton");
        const bool answered = loaded.wait(5000);
        // Lets a waiting reader go (no writer left: it reads the end), so that the failure is
        // reported instead of hanging.
        if (writer >= 0)
            ::close(writer);
        endless.reset();
        QVERIFY2(answered, "载入设置 waited for what is on the other side of the file");
        QCOMPARE(app.messages.last().title, QString("错误"));
        QCOMPARE(app.messages.last().text, "无法载入设置：不是普通文件：" + path);
        QCOMPARE(app.messages.last().icon, MessageIcon::Error);
        QVERIFY(Find<QPushButton>(&window, "loadPresetButton")->isEnabled());
        QVERIFY(IsOn(&window, "baseRow0", "5"));
    }

    // "载入设置…" on the largest files: 16 MB of one typed base or of millions of sums are refused
    // with the key named, and a typed base of every five-star number (the most a file may hold) is
    // applied; the window goes on answering and its memory stays near where it was.
    void loadPresetOfLargeFiles_data()
    {
        QTest::addColumn<QString>("maker");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("says"); // empty when the file is applied
        const int bytes = 16 * 1024 * 1024 - 64;
        QByteArray typed = "{\"typed\": \"";
        typed.reserve(bytes + 16);
        while (typed.size() < bytes)
            typed += "12345 ";
        QTest::newRow("16 MB typed base") << "5x" << typed + "\"}" << "\"typed\" 长于 800000 字节";
        QByteArray sums = "{\"sums\": [";
        sums.reserve(bytes + 16);
        while (sums.size() < bytes)
            sums += "1,";
        QTest::newRow("5.6 million sums") << "2x" << sums + "1]}" << "\"sums\" 多于 19 个值";
        QByteArray every = "{\"typed\": \"";
        for (int n = 0; n < 100000; ++n)
            every += QByteArray::number(n).rightJustified(5, '0') + ' ';
        QTest::newRow("every five-star number typed") << "5x" << every + "\"}" << QString();

    }
    void loadPresetOfLargeFiles()
    {
        QFETCH(QString, maker);
        QFETCH(QByteArray, json);
        QFETCH(QString, says);
        AppFixture app;
        const QString path = WriteFile(app.dir, "large.json", QString());
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(json) == json.size());
        }
        json.clear();
        std::unique_ptr<QWidget> window;
        if (maker == "5x")
            window = std::make_unique<FiveStarMakerWindow>(*app.services);
        else
            window = std::make_unique<TwoStarMakerWindow>(*app.services);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        FixedFileChooser chooser(path);
        window->findChild<ResultPanel*>()->setFileChooser(&chooser);

        EventLoopPause pause;
        long growth = 0;
        pause.start();
        growth = PeakGrowthMb([&] { LoadPreset(window.get()); });
        QVERIFY(pause.finish());
        qInfo("loading %s: longest pause %lld ms, memory +%ld MB", QTest::currentDataTag(), qlonglong(pause.longestMs()),
              growth);
        QVERIFY2(growth < kWindowMemoryBudgetMb, qPrintable(QStringLiteral("%1 MB").arg(growth)));
        if (says.isEmpty()) {
            // Reading and parsing are the worker's; showing 100000 bets in the box is the window's
            // own (as long as showing a result of as many), and is not held to the budget here.
            QVERIFY2(app.messages.messages().isEmpty(), qPrintable(app.messages.last().text));
            QCOMPARE(BoxText(window.get(), "typedBase").count(' '), 100000);
        } else {
            QVERIFY2(pause.longestMs() <= kAnswerBudgetMs,
                     qPrintable(QStringLiteral("the window stood still for %1 ms").arg(pause.longestMs())));
            QCOMPARE(app.messages.last().title, QString("错误"));
            QVERIFY2(app.messages.last().text.contains(says), qPrintable(app.messages.last().text));
        }
    }

    // "载入设置…" of a 三星 file that fills its text boxes: texts of a megabyte are refused at once
    // with the key named, and texts as long as a box is given (16 KB) are shown; either way the
    // window goes on answering.
    void loadPresetOfFullBoxesNeverFreezes_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("says"); // empty when the file is applied
        QTest::newRow("five texts of a megabyte") << (1 << 20) << "长于 16 KB";
        QTest::newRow("five texts as long as a box is given") << 16 * 1024 << QString();
    }
    void loadPresetOfFullBoxesNeverFreezes()
    {
        QFETCH(int, bytes);
        QFETCH(QString, says);
        QByteArray text;
        while (text.size() + 3 <= bytes)
            text += "12 ";
        QByteArray json = "{";
        for (const char* key : {"groups", "combos", "compound", "recent", "broken"})
            json += QByteArray(json.size() > 1 ? ", " : "") + "\"" + key + "\": \"" + text + "\"";
        json += "}";
        AppFixture app;
        ThreeStarMakerWindow window(*app.services);
        FixedFileChooser chooser(app.dir.filePath("full.json"));
        const qint64 longestGap = PauseOfLoading(&window, chooser, app.dir.filePath("full.json"), json);
        QVERIFY2(longestGap <= kAnswerBudgetMs, qPrintable(QStringLiteral("the window stood still for %1 ms").arg(longestGap)));
        if (says.isEmpty()) {
            QVERIFY2(app.messages.messages().isEmpty(), qPrintable(app.messages.last().text));
            QCOMPARE(BoxText(&window, "recentBox").size(), text.size());
        } else {
            QVERIFY2(app.messages.last().text.contains(says), qPrintable(app.messages.last().text));
            QVERIFY(BoxText(&window, "recentBox").isEmpty());
        }
    }

    // "载入设置…" on a file whose key is a megabyte or whose value is as long as a box is given:
    // the message quotes no more than 64 characters of it, and the window goes on answering.
    void loadPresetQuotesAHugeKeyShort_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("says");
        const QByteArray mega(1 << 20, 'k');
        const QByteArray box(16 * 1024, 'k'); // the longest text a box is given
        QTest::newRow("unknown key") << "{\"" + mega + "\": 1}" << "未知的键";
        QTest::newRow("key twice") << "{\"" + mega + "\": 1, \"" + mega + "\": 2}" << "出现了两次";
        QTest::newRow("value with no digit") << "{\"bankerDigits\": \"" + box + "\"}" << "不是数字的字符";
        QTest::newRow("refill box") << "{\"refill\": {\"" + box + "\": {\"periods\": 1}}}" << "不是提取能填的框";
    }
    void loadPresetQuotesAHugeKeyShort()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, says);
        AppFixture app;
        QVERIFY(QDir().mkpath(app.dir.filePath("presets")));
        TwoStarMakerWindow window(*app.services);
        FixedFileChooser chooser(app.dir.filePath("presets/huge.json"));
        const qint64 longestGap = PauseOfLoading(&window, chooser, app.dir.filePath("presets/huge.json"), json);
        qInfo("longest pause while a settings file with a key or value of 1 MB was refused: %lld ms",
              qlonglong(longestGap));
        QVERIFY2(longestGap <= kAnswerBudgetMs, qPrintable(QStringLiteral("the window stood still for %1 ms").arg(longestGap)));

        QCOMPARE(app.messages.messages().size(), 1);
        const QString text = app.messages.last().text;
        QCOMPARE(app.messages.last().title, QString("错误"));
        QVERIFY2(text.contains(says), qPrintable(text.left(300)));
        // The quoted key or value: at most 64 characters and the mark of the cut.
        const QStringList pieces = text.split('"');
        QString quoted;
        for (qsizetype i = 1; i < pieces.size(); i += 2) {
            if (pieces[i].startsWith("kkk"))
                quoted = pieces[i];
        }
        QVERIFY2(quoted.endsWith("…"), qPrintable(text.left(300)));
        QCOMPARE(quoted.size(), 65);
        QVERIFY2(text.size() < 400, qPrintable(text.left(300)));
    }

    void twoStarRecentNumbersAndGrid()
    {
        AppFixture app;
        app.addDraws({"12345", "67845", "11111", "——", "90817"});
        TwoStarMakerWindow window(*app.services);
        QCOMPARE(Find<QPlainTextEdit>(&window, "recentBox")->toPlainText(), QString("45 11 17"));
        QCOMPARE(LabelText(&window, "recentCount"), QString("共 3 注"));
        auto* grid = Find<QTableWidget>(&window, "recentGrid");
        QCOMPARE(grid->rowCount(), 5);
        QCOMPARE(grid->item(0, 0)->text(), QString("161201005"));
        QCOMPARE(grid->item(0, 2)->text(), QString("45"));
        QCOMPARE(grid->item(0, 8)->text(), QString("中中"));
        QCOMPARE(grid->item(3, 3)->text(), QString("　"));

        Toggle(&window, "positions", "bai"); // three positions: the grid keeps only its titles
        QCOMPARE(grid->rowCount(), 0);
        Toggle(&window, "positions", "shi"); // 百 个
        QCOMPARE(grid->rowCount(), 5);
        QCOMPARE(grid->item(0, 2)->text(), QString("35"));
        // The box is not refilled by a position click, only by choosing a period count.
        QCOMPARE(Find<QPlainTextEdit>(&window, "recentBox")->toPlainText(), QString("45 11 17"));
        auto* periods = Find<QComboBox>(&window, "periodCount");
        periods->setCurrentIndex(2);
        emit periods->activated(2);
        QCOMPARE(Find<QPlainTextEdit>(&window, "recentBox")->toPlainText(), QString("35 85"));
        periods->setCurrentIndex(0);
        emit periods->activated(0);
        QVERIFY(Find<QPlainTextEdit>(&window, "recentBox")->toPlainText().isEmpty());
        QCOMPARE(LabelText(&window, "recentCount"), QString("共 0 注"));
        // Counted as typed: a trailing blank is one more entry.
        Find<QPlainTextEdit>(&window, "recentBox")->setPlainText("12 34 ");
        QCOMPARE(LabelText(&window, "recentCount"), QString("共 3 注"));
        // "更新奖号" opens the history download beside the maker, one window however often.
        window.show();
        QTest::mouseClick(Find<QPushButton>(&window, "updateDrawsButton"), Qt::LeftButton);
        QTest::mouseClick(Find<QPushButton>(&window, "updateDrawsButton"), Qt::LeftButton);
        int downloads = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            downloads += top->inherits("qinglan::app::HistoryDownloadWindow") && top->isVisible();
        QCOMPARE(downloads, 1);

        auto* gridPeriods = Find<QComboBox>(&window, "gridPeriods");
        app.addDraws({"00000", "11111", "22222", "33333", "44444", "55555", "66666", "77777",
                      "88888", "99999", "01234", "12345", "23456", "34567", "45678", "56789",
                      "67890", "78901", "89012", "90123", "13579", "24680"});
        emit gridPeriods->activated(0);
        QCOMPARE(grid->rowCount(), 20);
        gridPeriods->setCurrentIndex(1);
        emit gridPeriods->activated(1);
        QCOMPARE(grid->rowCount(), 22);
    }

    void threeStarAgreesWithTheCore()
    {
        AppFixture app;
        app.addDraws({"12345", "67845", "11111"});
        ThreeStarMakerWindow window(*app.services);
        Click(&window, "quickEdge");
        Click(&window, "generateButton");
        QCOMPARE(LabelText(&window, "resultCount"), QString("共 125 注"));
        Click(&window, "quickAll");

        // The two-digit rows hold one digit each, never the same one.
        Toggle(&window, "comboFirst", "3");
        Toggle(&window, "comboFirst", "7");
        QVERIFY(!IsOn(&window, "comboFirst", "3"));
        Toggle(&window, "comboSecond", "7");
        QVERIFY(!IsOn(&window, "comboFirst", "7"));
        Toggle(&window, "comboFirst", "3");
        Click(&window, "comboAdd");
        QCOMPARE(Find<QPlainTextEdit>(&window, "combosBox")->toPlainText(), QString("37"));
        Click(&window, "comboAdd");
        QCOMPARE(app.messages.last().text, QString("所选择的数据不完整。"));

        // A digit belongs to one broken group at most.
        Toggle(&window, "brokenFirst", "0");
        Toggle(&window, "brokenSecond", "0");
        QVERIFY(!IsOn(&window, "brokenFirst", "0"));
        Toggle(&window, "brokenFirst", "1");
        Toggle(&window, "brokenFirst", "2");
        Toggle(&window, "brokenSecond", "3");
        Toggle(&window, "brokenThird", "4");
        Click(&window, "brokenAdd");
        QCOMPARE(Find<QPlainTextEdit>(&window, "brokenBox")->toPlainText(), QString("12*03*4"));
        QVERIFY(!IsOn(&window, "brokenSecond", "3"));

        Find<QLineEdit>(&window, "periodText")->setText("2");
        Click(&window, "recentOk");
        QCOMPARE(Find<QPlainTextEdit>(&window, "recentBox")->toPlainText(), QString("345 845"));
        Toggle(&window, "shapes", "baozhi");
        Toggle(&window, "roads", "l000");
        Toggle(&window, "edges", "zhongzhongzhong");
        Toggle(&window, "spans", "x09");
        Click(&window, "generateButton");

        makers::ThreeStarSettings settings;
        settings.combos = "37";
        settings.broken = "12*03*4";
        settings.recent = "345 845";
        settings.shapes = {"豹子"};
        settings.roads = {"000"};
        settings.edge = {"中中中"};
        settings.spans = {9};
        const auto expected = makers::MakeThreeStar(settings);
        QVERIFY(expected.ok());
        QCOMPARE(BoxText(&window, "resultBox"), q(expected->result));

        Find<QPlainTextEdit>(&window, "compoundBox")->setPlainText("12*34");
        Click(&window, "generateButton");
        QCOMPARE(app.messages.last().text, QString("杀复式数据格式不正确。"));
        QCOMPARE(BoxText(&window, "resultBox"), q(expected->result));
    }

    // Tab goes through every control of the two-star maker once, group by group as they read, and
    // leaves the table of recent draws like any other control.
    void tabWalksTheTwoStarMakerInReadingOrder()
    {
        AppFixture app;
        QStringList draws;
        for (int i = 0; i < 20; ++i)
            draws << QStringLiteral("1234%1").arg(i % 10);
        app.addDraws(draws);
        TwoStarMakerWindow window(*app.services);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(Find<QTableWidget>(&window, "recentGrid")->rowCount() > 0);

        QWidget* first = Find<QWidget>(&window, "digitBaseTab");
        first->setFocus(Qt::TabFocusReason);
        QList<QWidget*> visited{first};
        for (int i = 0; i < 2000 && (i == 0 || window.focusWidget() != first); ++i) {
            PressKey(&window, Qt::Key_Tab);
            if (window.focusWidget() != first)
                visited.append(window.focusWidget());
        }
        QCOMPARE(window.focusWidget(), first); // round and back: no control kept Tab to itself

        QList<QWidget*> controls;
        for (auto* widget : window.findChildren<QWidget*>()) {
            if (IsControl(widget) && widget->isVisibleTo(&window) && (widget->focusPolicy() & Qt::TabFocus))
                controls.append(widget);
        }
        QCOMPARE(QSet<QWidget*>(visited.begin(), visited.end()), QSet<QWidget*>(controls.begin(), controls.end()));
        QCOMPARE(visited.size(), controls.size());

        // Columns from the left, each from the top.
        const auto at = [&](const char* group, const char* name) {
            QWidget* parent = group ? Find<QWidget>(&window, group) : &window;
            return visited.indexOf(Find<QWidget>(parent, name));
        };
        const QList<qsizetype> reading = {at(nullptr, "digitBaseTab"),
                                    at("baseRow1", "9"),
                                    at(nullptr, "quickClear"),
                                    at("bankerDigits", "0"),
                                    at(nullptr, "countMode"),
                                    at(nullptr, "bankerGroups"),
                                    at("groupCounts", "groupCount8"),
                                    at(nullptr, "junkCompound"),
                                    at("junkOnes", "9"),
                                    at("sums", "x00"),
                                    at("edges", "zhongzhong"),
                                    at(nullptr, "recentBox"),
                                    at(nullptr, "periodCount"),
                                    at("positions", "wan"),
                                    at(nullptr, "gridPeriods"),
                                    at(nullptr, "recentGrid"),
                                    at(nullptr, "resultBox"),
                                    at(nullptr, "generateButton"),
                                    at(nullptr, "exportButton")};
        for (qsizetype i = 1; i < reading.size(); ++i)
            QVERIFY2(reading[i - 1] < reading[i], qPrintable(QString("step %1").arg(i)));
        // A group's toggles one after the other, in their order.
        for (auto* group : window.findChildren<ToggleGroup*>()) {
            const int start = visited.indexOf(group->button(0));
            for (int b = 0; b < group->buttons().size(); ++b)
                QVERIFY2(visited.indexOf(group->button(b)) == start + b, qPrintable(group->objectName()));
        }
    }

    // Enter presses the focused button or toggle, as Space does.
    void enterPressesTheFocusedButton()
    {
        AppFixture app;
        TwoStarMakerWindow window(*app.services);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        Find<QWidget>(&window, "quickBig")->setFocus();
        PressKey(&window, Qt::Key_Return);
        QVERIFY(IsOn(&window, "baseRow0", "5"));
        QVERIFY(!IsOn(&window, "baseRow1", "4"));
        Find<QWidget>(Find<QWidget>(&window, "sums"), "x18")->setFocus();
        PressKey(&window, Qt::Key_Enter); // the keypad's
        QVERIFY(IsOn(&window, "sums", "x18"));
        Find<QWidget>(&window, "generateButton")->setFocus();
        PressKey(&window, Qt::Key_Return);
        QCOMPARE(LabelText(&window, "resultCount"), QString("共 24 注"));
        // In a text box Enter stays a line break.
        auto* typed = Find<QPlainTextEdit>(&window, "resultBox");
        typed->setFocus();
        typed->setPlainText("12");
        typed->moveCursor(QTextCursor::End);
        PressKey(&window, Qt::Key_Return);
        QCOMPARE(typed->toPlainText(), QString("12\n"));
    }

    // Esc closes every tool window, wherever the keyboard is in it; the main window stays.
    void escapeClosesToolWindows_data()
    {
        QTest::addColumn<WindowFactory>("open");
        QTest::addColumn<bool>("closes");
        const auto row = [](const char* name, WindowFactory open, bool closes = true) {
            QTest::newRow(name) << open << closes;
        };
        row("二星", [](AppServices& s, QPlainTextEdit*) { return new TwoStarMakerWindow(s); });
        row("三星", [](AppServices& s, QPlainTextEdit*) { return new ThreeStarMakerWindow(s); });
        row("四星", [](AppServices& s, QPlainTextEdit*) { return new FourStarMakerWindow(s); });
        row("五星", [](AppServices& s, QPlainTextEdit*) { return new FiveStarMakerWindow(s); });
        row("组选", [](AppServices& s, QPlainTextEdit*) { return new GroupSelectMakerWindow(s); });
        row("交集", [](AppServices& s, QPlainTextEdit*) { return new IntersectionWindow(s); });
        row("验证", [](AppServices& s, QPlainTextEdit*) { return new VerificationWindow(s); });
        row("回测", [](AppServices& s, QPlainTextEdit*) { return new BacktestWindow(s, backtest::MakerKind::FiveStar); });
        row("统计", [](AppServices& s, QPlainTextEdit*) { return new DrawStatisticsWindow(s); });
        row("历史", [](AppServices& s, QPlainTextEdit*) { return new PairHistoryWindow(s, 1); });
        row("更新奖号", [](AppServices& s, QPlainTextEdit*) { return new HistoryDownloadWindow(s); });
        row("方案", [](AppServices& s, QPlainTextEdit*) { return new SchemesWindow(s); });
        row("选择", [](AppServices& s, QPlainTextEdit* target) {
            return new PatternPickerWindow(s, makers::PatternKind::Size, target);
        });
        row("注册", [](AppServices& s, QPlainTextEdit*) { return new RegistrationWindow(s); });
        row("main window stays", [](AppServices& s, QPlainTextEdit*) { return new MainWindow(s); }, false);
        // Closing the login window ends the program.
        row("login window stays", [](AppServices& s, QPlainTextEdit*) { return new LoginWindow(s); }, false);
    }
    void escapeClosesToolWindows()
    {
        QFETCH(WindowFactory, open);
        QFETCH(bool, closes);
        AppFixture app;
        app.services->currentUser = QStringLiteral("demo");
        QPlainTextEdit pickerTarget;
        QPointer<QWidget> window = open(*app.services, &pickerTarget);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        PressKey(window, Qt::Key_Tab); // the keyboard in the window's first control
        PressKey(window, Qt::Key_Escape);
        QCOMPARE(window->isVisible(), !closes);
        if (closes)
            QTRY_VERIFY(window.isNull()); // closed for good
        else
            delete window;
    }

    // Settings loaded from a file make the result shown stale: it goes, and the count with it.
    void loadingSettingsClearsTheResult()
    {
        AppFixture app;
        const QString presetPath = app.dir.filePath("presets/two.json");
        FixedFileChooser chooser(presetPath);
        TwoStarMakerWindow window(*app.services);
        window.resultPanel()->setFileChooser(&chooser);
        Click(&window, "quickOdd");
        Click(&window, "savePresetButton");
        Toggle(&window, "sums", "x10");
        Click(&window, "generateButton");
        QCOMPARE(LabelText(&window, "resultCount"), QString("共 20 注"));
        QVERIFY(!LabelText(&window, "killSummary").isEmpty());
        LoadPreset(&window);
        QVERIFY(!IsOn(&window, "sums", "x10"));
        QCOMPARE(BoxText(&window, "resultBox"), QString());
        QCOMPARE(LabelText(&window, "resultCount"), QString("共 0 注"));
        QCOMPARE(LabelText(&window, "killSummary"), QString());

        // A file that is refused leaves everything as it was.
        Click(&window, "generateButton");
        QFile bad(presetPath);
        QVERIFY(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bad.write(R"({"sums": [99]})");
        bad.close();
        LoadPreset(&window);
        QCOMPARE(app.messages.last().title, QString("错误"));
        QCOMPARE(LabelText(&window, "resultCount"), QString("共 25 注"));
    }

    // A list typed one number a line: each line is a number, and so the count says.
    void typedLinesAreNumbers()
    {
        AppFixture app;
        TwoStarMakerWindow window(*app.services);
        Click(&window, "typedBaseTab");
        Find<QPlainTextEdit>(&window, "typedBase")->setPlainText("\n34\n56\n");
        Toggle(&window, "sums", "x07");
        Click(&window, "generateButton");
        QCOMPARE(BoxText(&window, "resultBox"), QString("56"));
        Find<QPlainTextEdit>(&window, "resultBox")->setPlainText("\n34\n56");
        QCOMPARE(LabelText(&window, "resultCount"), QString("共 2 注"));
    }

    void openedFromTheMainWindow()
    {
        AppFixture app;
        app.services->currentUser = QStringLiteral("demo");
        MainWindow main(*app.services);
        main.show();
        QWidget* two = main.openToolWindow(ToolWindow::TwoStar);
        QVERIFY(qobject_cast<TwoStarMakerWindow*>(two));
        QCOMPARE(two->windowTitle(), QString("青岚二星做号"));
        QVERIFY(qobject_cast<ThreeStarMakerWindow*>(main.openToolWindow(ToolWindow::ThreeStar)));
    }
};

QTEST_MAIN(TestMakerWindows)
#include "TestMakerWindows.moc"
