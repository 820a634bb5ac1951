/*
 * Drives "make" for the 2x, 3x, 4x and zx makers through the tool, plus classify, --complement,
 * settings errors, 5x's repeat kill and argument errors. With --explain, each stderr line is
 * "name: count", and the counts plus the printed numbers equal all candidates, 1000 for three
 * digits. Usage errors exit with kExitBadUsage and write one line. Settings a maker refuses exit
 * with kExitFailed and leave stdout empty.
 */
#include "TestPaths.h"
#include "TestSupport.h"
#include "ToolRun.h"

#include <QDir>
#include <QTemporaryDir>

using namespace qinglan::tool;

namespace {
// Path of a settings file under the test data folder's makers directory.
QString Fixture(const char* name)
{
    return QStringLiteral(QINGLAN_TEST_DATA_DIR "/makers/") + QLatin1String(name);
}
} // namespace

class TestMakeCommand : public QObject
{
    Q_OBJECT

private slots:
    void twoStar()
    {
        const auto run = RunToolWith({"make", "2x", "--settings", Fixture("two-star-big.json"), "--explain"});
        QCOMPARE(run.exitCode, kExitOk);
        QCOMPARE(run.out, QString("55 56 59 65 66 69 75 76 77 78 79 85 86 87 88 89 95 96 97 98 99\n"));
        // Only one filter line is written, and that filter removed 4 numbers.
        QCOMPARE(run.err, QString("垃圾复式: 4\n"));
    }

    void threeStarExplainsEveryFilterInOrder()
    {
        const auto run =
            RunToolWith({"make", "3x", "--settings", Fixture("three-star-filters.json"), "--explain"});
        QCOMPARE(run.exitCode, kExitOk);
        QVERIFY(!run.out.trimmed().isEmpty());
        QStringList names;
        int killed = 0;
        for (const auto& line : run.err.split('\n', Qt::SkipEmptyParts)) {
            names << line.section(':', 0, 0);
            killed += line.section(": ", 1).toInt();
        }
        // The explanation follows the filters' own order, so a reordering in the maker shows up
        // here.
        QCOMPARE(names, QStringList({"胆码", "胆组", "二码组合", "和值", "012路", "跨度", "大小", "奇偶",
                                     "边中", "复式", "近期开出号", "断组", "上阶梯", "三连号"}));
        // Every candidate is either in the result or counted once against its first killer.
        QCOMPARE(killed + run.out.trimmed().split(' ').size(), 1000);
    }

    // The help lists --data-dir for every maker: each takes it, and only the five-star maker reads
    // anything there, so the others make what they make without it.
    void everyMakerTakesTheDataFolder_data()
    {
        QTest::addColumn<QString>("maker");
        QTest::addColumn<QString>("settings");
        QTest::newRow("2x") << "2x" << Fixture("two-star-big.json");
        QTest::newRow("3x") << "3x" << Fixture("three-star-filters.json");
        QTest::newRow("4x") << "4x" << Fixture("four-star-filters.json");
        QTest::newRow("zx") << "zx" << Fixture("group-select-filters.json");
    }
    void everyMakerTakesTheDataFolder()
    {
        QFETCH(QString, maker);
        QFETCH(QString, settings);
        QTemporaryDir dir;
        // The maker runs once without and once with an empty data folder, and both runs must
        // match.
        const auto without = RunToolWith({"make", maker, "--settings", settings});
        const auto with = RunToolWith({"make", maker, "--data-dir", dir.path(), "--settings", settings});
        QCOMPARE(without.exitCode, kExitOk);
        QCOMPARE(with.exitCode, kExitOk);
        QVERIFY(!with.out.trimmed().isEmpty());
        QCOMPARE(with.out, without.out);
        QCOMPARE(with.err, without.err);
        QVERIFY(QDir(dir.path()).isEmpty()); // nothing written there
    }

    void classifyTwoDigits()
    {
        const auto run = RunToolWith({"classify", "80"});
        QCOMPARE(run.exitCode, kExitOk);
        // For 80, sum is 8 + 0 = 8 and span is 8 − 0 = 8. Road is each digit mod 3 (8 → 2, 0 → 0),
        // giving "20". With only one pair, pair-sums and pair-diffs repeat sum and span.
        QCOMPARE(run.out, QString("sum: 8\nspan: 8\nroad: 20\nsize: 大小\nparity: 偶偶\nedge: 边边\n"
                                  "pair-sums: 8\npair-diffs: 8\n"));
    }

    void complement()
    {
        const auto run = RunToolWith({"make", "2x", "--complement", "0123456789"});
        QCOMPARE(run.exitCode, kExitOk);
        // Out of 100 two-digit numbers 91 are left, so the input removes nine, 45 among them.
        QCOMPARE(run.out.trimmed().split(' ').size(), 91);
        QVERIFY(!run.out.contains("45"));
        // An empty complement removes nothing, leaving all 1000 three-digit numbers.
        QCOMPARE(RunToolWith({"make", "3x", "--complement", ""}).out.trimmed().split(' ').size(), 1000);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("maker");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("message");
        QTest::newRow("generation stops") << "3x"
                                          << R"({"compound": "12*34"})"
                                          << "杀复式数据格式不正确。\n";
        QTest::newRow("banker digit without count") << "2x"
                                                    << R"({"bankerDigits": "3"})"
                                                    << "您选择了胆码,但没有选择中出胆数。\n";
        QTest::newRow("unknown key") << "2x"
                                     << R"({"colour": "red"})"
                                     << "未知的键 \"colour\"";
        // Only the key is checked, not the rest of the range message.
        QTest::newRow("value out of range") << "3x"
                                            << R"({"spans": [10]})"
                                            << "键 \"spans\"";
    }
    void failures()
    {
        QFETCH(QString, maker);
        QFETCH(QString, json);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(json.toUtf8());
        file.close();
        const auto run = RunToolWith({"make", maker, "--settings", path});
        QCOMPARE(run.exitCode, kExitFailed);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }

    // make 5x: a repeat kill needs a five-digit latest draw to compare with.
    void fiveStarRepeatNeedsTheLatestDraw_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("count");
        // Without a five-digit latestDraw, the repeat kill cannot run and the maker fails.
        QTest::newRow("no latest draw") << R"({"repeat": 1})" << int(kExitFailed) << 0;
        QTest::newRow("four digits") << R"({"repeat": 1, "latestDraw": "1234"})" << int(kExitFailed) << 0;
        // 59049 is 9^5.
        QTest::newRow("12345") << R"({"repeat": 1, "latestDraw": "12345"})" << int(kExitOk) << 59049;
    }
    void fiveStarRepeatNeedsTheLatestDraw()
    {
        QFETCH(QString, json);
        QFETCH(int, exitCode);
        QFETCH(int, count);
        QTemporaryDir dir;
        const QString path = WriteFile(dir, "five.json", json);
        // The build's data folder is passed because 5x reads from it.
        const auto run = RunToolWith({"make", "5x", "--settings", path, "--data-dir", QINGLAN_BUILD_DATA_DIR});
        QCOMPARE(run.exitCode, exitCode);
        if (exitCode != kExitOk) {
            QVERIFY(run.out.isEmpty());
            // Both failing rows share this message.
            QVERIFY2(run.err.contains("无法杀直落"), qPrintable(run.err));
            return;
        }
        QCOMPARE(run.out.trimmed().split(' ').size(), count);
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no maker") << QStringList{"make"};
        // An unknown maker is a usage error even with a valid --complement.
        QTest::newRow("unknown maker") << QStringList{"make", "9x", "--complement", ""};
        QTest::newRow("nothing to do") << QStringList{"make", "2x"};
        QTest::newRow("settings without file") << QStringList{"make", "2x", "--settings"};
        // --complement and --settings cannot be combined.
        QTest::newRow("complement with settings")
            << QStringList{"make", "2x", "--complement", "1", "--settings", "f"};
    }
    void badArguments()
    {
        QFETCH(QStringList, args);
        const auto run = RunToolWith(args);
        QCOMPARE(run.exitCode, kExitBadUsage);
        QCOMPARE(run.err.count('\n'), 1);
    }

    void missingFile()
    {
        const auto run = RunToolWith({"make", "2x", "--settings", Fixture("no-such-file.json")});
        QCOMPARE(run.exitCode, kExitFailed);
        // The message quotes the path as it was given.
        QVERIFY(run.err.contains("无法读取文件 " + Fixture("no-such-file.json") + "：文件不存在。"));
    }
};

QTEST_APPLESS_MAIN(TestMakeCommand)
#include "TestMakeCommand.moc"
