/*
 * Tests that a maker window records in the saved settings' "refill" object, per text box, the
 * extraction that filled it (periods and, where the maker has them, positions). They also check
 * that the entry is dropped when the box is edited by hand, that loading a file puts its entries
 * back, and that the command-line backtest refills such boxes. MakerApp builds a window over six
 * fixed draws and pins its file chooser to one preset path, so savedRefill and load read and write
 * the same file. Prepare and Extract drive controls by object name; each check then saves afresh
 * and compares only the "refill" part.
 */
#include "AppFixture.h"
#include "TestPaths.h"
#include "ToolRun.h"
#include "makers/TwoStarMakerWindow.h"
#include "makers/ThreeStarMakerWindow.h"
#include "makers/FourStarMakerWindow.h"
#include "makers/FiveStarMakerWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <memory>

using namespace qinglan;
using namespace qinglan::app;

namespace {

// Newest first.
const QStringList kDraws = {"12345", "67890", "11223", "45645", "98223", "05823"};

// A maker window over kDraws, with data.db for the five-star lists and its presets in one file.
struct MakerApp
{
    explicit MakerApp(const QString& kind)
    {
        // The copy is made before the window is built, so a window that reads the five-star lists
        // as it opens finds them in the fixture's directory.
        QFile::copy(QStringLiteral(QINGLAN_BUILD_DATA_DIR "/data.db"), app.dir.filePath(QStringLiteral("data.db")));
        app.addDraws(kDraws);
        auto& services = *app.services;
        // Any kind other than "2x", "3x" or "4x" builds the five-star window.
        if (kind == "2x")
            window = std::make_unique<TwoStarMakerWindow>(services);
        else if (kind == "3x")
            window = std::make_unique<ThreeStarMakerWindow>(services);
        else if (kind == "4x")
            window = std::make_unique<FourStarMakerWindow>(services);
        else
            window = std::make_unique<FiveStarMakerWindow>(services);
        // Pinning the result panel's chooser to path makes "保存设置…" and "载入设置…" answer preset.json
        // without a dialog.
        Find<ResultPanel>(window.get(), "resultGroup")->setFileChooser(&chooser);
        window->show();
        // Key clicks in Extract and the typing tests need a shown, exposed window to deliver focus
        // and keys.
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("the maker window was not shown");
    }

    QWidget* w() const { return window.get(); }

    // "保存设置…", then the file's "refill" (empty when it has none).
    QJsonObject savedRefill()
    {
        // Removing the file first means the read below can only see what this click wrote; if the
        // save writes nothing, the open fails and the test aborts.
        QFile::remove(path);
        Click(w(), "savePresetButton");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("nothing saved");
        const auto document = QJsonDocument::fromJson(file.readAll());
        // A file without "refill" gives an undefined value whose toObject() is empty, so "no
        // entries" compares equal to QJsonObject().
        return document.object().value(QStringLiteral("refill")).toObject();
    }

    void load(const QString& text)
    {
        QFile file(path);
        // Truncate keeps a shorter text from leaving the tail of an earlier, longer file behind.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
            qFatal("cannot write the settings file");
        file.close();
        LoadPreset(w());
    }

    AppFixture app;
    // Members are initialised in declaration order, so path is built only after app has made its
    // directory.
    QString path = app.dir.filePath(QStringLiteral("preset.json"));
    FixedFileChooser chooser{path};
    // Declared last, the window is destroyed first, before the chooser it holds a pointer to.
    std::unique_ptr<QWidget> window;
};

// Sets "name=value" controls: a line box's text or a list's item; "group/tag" clicks a toggle.
void Prepare(QWidget* window, const QStringList& steps)
{
    for (const auto& step : steps) {
        // A '/' marks a toggle: "positions/bai" clicks the "bai" button of the "positions" group.
        if (step.contains('/')) {
            const auto parts = step.split('/');
            Toggle(window, qPrintable(parts[0]), qPrintable(parts[1]));
            continue;
        }
        // "periodText=4" sets that line box to "4". A control that is neither a line box nor a
        // list is left unchanged.
        const auto parts = step.split('=');
        auto* control = Find<QWidget>(window, qPrintable(parts[0]));
        if (auto* line = qobject_cast<QLineEdit*>(control))
            line->setText(parts[1]);
        else if (auto* list = qobject_cast<QComboBox*>(control))
            list->setCurrentText(parts[1]);
    }
}

// Presses an extraction button; for a period list, chooses its current item as the user does.
void Extract(QWidget* window, const char* name)
{
    // A period list fills its box only when an item is activated, so Up then Down moves away and
    // back to the item Prepare chose.
    if (auto* list = window->findChild<QComboBox*>(QString::fromLatin1(name))) {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Down); // back to the chosen item, which activates it
        return;
    }
    Click(window, name);
}

// Entry(3, "345") gives {"periods": 3, "positions": "345"}. Empty positions omit the key, as in
// the five-star entries, which carry none.
QJsonObject Entry(int periods, const QString& positions)
{
    QJsonObject entry{{QStringLiteral("periods"), periods}};
    if (!positions.isEmpty())
        entry.insert(QStringLiteral("positions"), positions);
    return entry;
}

QJsonObject Json(const QString& text)
{
    // Text that does not parse gives an empty object, the same as "{}".
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

class TestMakerRefill : public QObject
{
    Q_OBJECT

private slots:
    // Each extraction button records how it filled its box; saving writes it; typing in the box
    // afterwards makes it a box typed by hand.
    void extractionRecordsItsBox_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("periods");
        QTest::addColumn<QString>("positions");

        QTest::newRow("2x 期数 with 百 on") << "2x" << QStringList{"positions/bai", "periodCount=3"} << "periodCount"
                                           << "recentBox"
                                           << "recent" << 3 << "345";
        QTest::newRow("3x 确定 at 十个") << "3x" << QStringList{"positions/bai", "periodText=4"} << "recentOk"
                                        << "recentBox"
                                        << "recent" << 4 << "45";
        // Zero periods is still recorded as an entry; it is the only case where the check at 202
        // lets the box stay empty.
        QTest::newRow("3x 确定 of 0 periods") << "3x" << QStringList{"periodText=0"} << "recentOk"
                                             << "recentBox"
                                             << "recent" << 0 << "345";
        // The typed 150000 is recorded as 99999, so the entry holds the count the extraction used,
        // not the text typed.
        QTest::newRow("3x 确定 of more than a file holds") << "3x" << QStringList{"periodText=150000"} << "recentOk"
                                                         << "recentBox"
                                                         << "recent" << 99999 << "345";
        QTest::newRow("4x road 前四") << "4x" << QStringList{"roadPeriods=4", "fourDigits=前四"} << "roadExtract"
                                     << "roadBox"
                                     << "roadText" << 4 << "1234";
        QTest::newRow("4x 提取号码 后四") << "4x" << QStringList{"periodText=3"} << "recentExtract"
                                         << "recentBox"
                                         << "recent" << 3 << "2345";
        QTest::newRow("5x road") << "5x" << QStringList{"roadPeriods=2"} << "roadExtract"
                                 << "roadBox"
                                 << "roadText" << 2 << "";
        QTest::newRow("5x 大小") << "5x" << QStringList{"sizePeriods=3"} << "sizeExtract"
                                 << "sizeBox"
                                 << "size" << 3 << "";
        // With no prior step, the parity extraction is recorded with 1 period.
        QTest::newRow("5x 奇偶") << "5x" << QStringList{} << "parityExtract"
                                 << "parityBox"
                                 << "parity" << 1 << "";
        QTest::newRow("5x 边中") << "5x" << QStringList{"edgePeriods=2"} << "edgeExtract"
                                 << "edgeBox"
                                 << "edge" << 2 << "";
        QTest::newRow("5x 提取号码") << "5x" << QStringList{"recentPeriods=4"} << "recentExtract"
                                     << "recentBox"
                                     << "recent" << 4 << "";
        QTest::newRow("5x 二码和 加载") << "5x" << QStringList{"pairSumPeriods=3"} << "pairSumsLoad"
                                        << "pairSumsBox"
                                        << "pairSums" << 3 << "";
        QTest::newRow("5x 二码差 加载") << "5x" << QStringList{"pairDiffPeriods=2"} << "pairDiffsLoad"
                                        << "pairDiffsBox"
                                        << "pairDiffs" << 2 << "";
    }

    void extractionRecordsItsBox()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, steps);
        QFETCH(QString, button);
        QFETCH(QString, box);
        QFETCH(QString, key);
        QFETCH(int, periods);
        QFETCH(QString, positions);

        MakerApp maker(kind);
        Prepare(maker.w(), steps);
        Extract(maker.w(), qPrintable(button));
        // The extraction must not have raised any message box, or the saved entry would not prove
        // a clean fill.
        QVERIFY(maker.app.messages.messages().isEmpty());
        const QJsonObject expected{{key, Entry(periods, positions)}};
        QCOMPARE(maker.savedRefill(), expected);

        auto* edit = Find<QPlainTextEdit>(maker.w(), qPrintable(box));
        const QString extracted = edit->toPlainText();
        QVERIFY(periods == 0 || !extracted.isEmpty());
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(edit, " 1");
        QCOMPARE(edit->toPlainText(), extracted + " 1");
        QCOMPARE(maker.savedRefill(), QJsonObject());

        // The same button again gives the box back to the history.
        Extract(maker.w(), qPrintable(button));
        QCOMPARE(maker.savedRefill(), expected);
    }

    // Typing, pasting or clearing one box drops only that box's entry.
    void handEditsDropTheEntry_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("typed") << "typed";
        QTest::newRow("pasted") << "pasted";
        QTest::newRow("cut") << "cut";
        QTest::newRow("清空") << "cleared";
    }

    void handEditsDropTheEntry()
    {
        QFETCH(QString, edit);
        MakerApp maker("4x");
        // Both boxes are filled so that the final check proves that only the road box's entry went
        // and the recent box's stayed.
        Prepare(maker.w(), {"roadPeriods=5", "periodText=2"});
        Click(maker.w(), "roadExtract");
        Click(maker.w(), "recentExtract");
        // QJsonObject keeps its keys sorted, hence "recent" before "roadText".
        QCOMPARE(maker.savedRefill().keys(), (QStringList{"recent", "roadText"}));

        auto* road = Find<QPlainTextEdit>(maker.w(), "roadBox");
        road->setFocus();
        if (edit == "typed") {
            QTest::keyClicks(road, "0");
        } else if (edit == "pasted") {
            // Setting the clipboard first makes Ctrl+V insert known text through the edit's own
            // shortcut.
            QApplication::clipboard()->setText(QStringLiteral("0000"));
            QTest::keyClick(road, Qt::Key_V, Qt::ControlModifier);
        } else if (edit == "cut") {
            // Select-all then cut empties the box by hand rather than through the clear button,
            // which the "清空" row covers.
            QTest::keyClick(road, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(road, Qt::Key_X, Qt::ControlModifier);
            QVERIFY(road->toPlainText().isEmpty());
        } else {
            Click(maker.w(), "roadClear");
            QVERIFY(road->toPlainText().isEmpty());
        }
        QCOMPARE(maker.savedRefill(), (QJsonObject{{"recent", Entry(2, "2345")}}));
    }

    // "载入设置…" puts back the file's entries, so that saving again keeps them; a file without
    // them leaves every box as typed, the box a window fills as it opens too.
    void loadThenSaveKeepsTheEntries_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("refill");

        QTest::newRow("2x") << "2x" << R"({"recent": "45 67", "refill": {"recent": {"periods": 30, "positions": "45"}}})"
                            << R"({"recent": {"periods": 30, "positions": "45"}})";
        QTest::newRow("2x without") << "2x" << R"({"recent": "45 67"})"
                                    << "{}";
        QTest::newRow("3x") << "3x" << R"({"refill": {"recent": {"periods": 0}}})"
                            << R"({"recent": {"periods": 0}})";
        QTest::newRow("4x") << "4x"
                            << R"({"roadText": "0120", "refill": {"roadText": {"periods": 15, "positions": "1234"},
                                  "recent": {"periods": 500, "positions": "2345"}}})"
                            << R"({"roadText": {"periods": 15, "positions": "1234"},
                                  "recent": {"periods": 500, "positions": "2345"}})";
        QTest::newRow("5x") << "5x"
                            << R"({"size": "大大小小大", "refill": {"roadText": {"periods": 5}, "size": {"periods": 1},
                                  "parity": {"periods": 2}, "edge": {"periods": 3}, "recent": {"periods": 99999},
                                  "pairSums": {"periods": 200}, "pairDiffs": {"periods": 0}}})"
                            << R"({"roadText": {"periods": 5}, "size": {"periods": 1}, "parity": {"periods": 2},
                                  "edge": {"periods": 3}, "recent": {"periods": 99999}, "pairSums": {"periods": 200},
                                  "pairDiffs": {"periods": 0}})";
        QTest::newRow("5x without, after an extraction") << "5x" << R"({"sums": [3]})"
                                                         << "{}";
    }

    void loadThenSaveKeepsTheEntries()
    {
        QFETCH(QString, kind);
        QFETCH(QString, file);
        QFETCH(QString, refill);

        MakerApp maker(kind);
        // Extracting before loading means a file without "refill" must also clear entries the
        // window already had.
        if (kind == "5x")
            Click(maker.w(), "sizeExtract");
        if (kind == "4x")
            Click(maker.w(), "recentExtract");
        maker.load(file);
        QVERIFY(maker.app.messages.messages().isEmpty());
        QCOMPARE(maker.savedRefill(), Json(refill));
    }

    // The window fills the two-star recent numbers as it opens, from the history as its 期数 list
    // reads it: a box the back-test fills again too.
    void twoStarOpensWithItsRecentNumbersExtracted()
    {
        MakerApp maker("2x");
        // The ten and one digits of the six draws are 45 90 23 45 23 23; the box keeps each pair
        // once, in first-seen order.
        QCOMPARE(BoxText(maker.w(), "recentBox"), QString("45 90 23"));
        QCOMPARE(maker.savedRefill(), (QJsonObject{{"recent", Entry(10, "45")}}));
    }

    // A file saved after an extraction back-tests with the box filled again for every period:
    // the same as a file that only names the extraction, unlike the box as it was saved.
    void savedExtractionBacktestsRefilled()
    {
        MakerApp maker("3x");
        // Sum 13 is toggled so the saved file carries the same filter as the "named" file's
        // "sums": [13].
        Toggle(maker.w(), "sums", "x13");
        Prepare(maker.w(), {"periodText=2"});
        Click(maker.w(), "recentOk");
        // Two periods at positions 345 take the last three digits of 12345 and 67890.
        QCOMPARE(BoxText(maker.w(), "recentBox"), QString("345 890"));
        // Called only to write maker.path; the returned entries are not needed here.
        maker.savedRefill();
        QFile saved(maker.path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QJsonObject typed = QJsonDocument::fromJson(saved.readAll()).object();
        // Without "refill" the box is only its saved text "345 890", used unchanged for every
        // back-tested period.
        typed.remove(QStringLiteral("refill"));
        const QString asTyped = WriteFile(maker.app.dir, "typed.json", QJsonDocument(typed).toJson());
        const QString named = WriteFile(maker.app.dir, "named.json",
                                        R"({"sums": [13], "refill": {"recent": {"periods": 2, "positions": "345"}}})");

        // This runs the tool's backtest over four periods against the fixture's data. On a nonzero
        // exit it prints stderr but still returns stdout, so the comparisons below fail with the
        // reason shown.
        const auto backtest = [&](const QString& settings) {
            const auto run = RunToolWith({"backtest", "3x", "--settings", settings, "--periods", "4", "--data-dir",
                                          maker.app.dir.path()});
            if (run.exitCode != 0)
                qWarning("%s", qPrintable(run.err));
            return run.out;
        };
        const QString refilled = backtest(maker.path);
        // The output must name the kill by recent numbers, so the refilled box actually took part.
        QVERIFY(refilled.contains(QStringLiteral("误杀：近期开出号")));
        QCOMPARE(refilled, backtest(named));
        // A fixed box must back-test differently from one refilled for every period, or the refill
        // would not be observable.
        QVERIFY(refilled != backtest(asTyped));
    }
};

QTEST_MAIN(TestMakerRefill)
#include "TestMakerRefill.moc"
