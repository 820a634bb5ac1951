#include "TestSupport.h"
#include "ToolFiles.h"
#include "ToolRun.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace qinglan::tool;

class TestTool : public QObject
{
    Q_OBJECT

private slots:
    void classify()
    {
        const auto run = RunToolWith({"classify", "12345"});
        QCOMPARE(run.exitCode, kExitOk);
        QCOMPARE(run.out, QString("sum: 15\nspan: 4\nroad: 12012\nsize: 小小小小大\nparity: 奇偶奇偶奇\n"
                                  "edge: 边中中中中\nshape: \"组120\"\npair-sums: 3,4,5,6,7,8,9\npair-diffs: 1,2,3,4\n"));
        QVERIFY(RunToolWith({"classify", "112"}).out.contains("shape: \"组三\"\n"));
        QVERIFY(RunToolWith({"classify", "1122"}).out.contains("shape: \"组 6\"\n"));
        QVERIFY(RunToolWith({"classify", "11112"}).out.contains("shape: \"组  5\"\n"));
    }

    void schedule()
    {
        const auto run = RunToolWith({"schedule", "2016-12-01"});
        QCOMPARE(run.exitCode, kExitOk);
        const auto lines = run.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 120);
        QCOMPARE(lines[0], QString("001 2016-12-01 00:05:00"));
        QCOMPARE(lines[22], QString("023 2016-12-01 01:55:00"));
        QCOMPARE(lines[23], QString("024 2016-12-01 10:00:00"));
        QCOMPARE(lines[95], QString("096 2016-12-01 22:00:00"));
        QCOMPARE(lines[96], QString("097 2016-12-01 22:05:00"));
        QCOMPARE(lines[119], QString("120 2016-12-02 00:00:00"));
    }

    void nextPeriod()
    {
        QCOMPARE(RunToolWith({"next-period", "161201099"}).out, QString("161201100\n"));
        QCOMPARE(RunToolWith({"next-period", "161201120", "--today", "2016-12-02"}).out, QString("161202001\n"));
        QCOMPARE(RunToolWith({"next-period", "--today", "2016-12-02", "161201120"}).out, QString("161202001\n"));
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no command") << QStringList();
        QTest::newRow("unknown command") << QStringList{"frobnicate"};
        QTest::newRow("classify without digits") << QStringList{"classify"};
        QTest::newRow("classify one digit") << QStringList{"classify", "1"};
        QTest::newRow("classify six digits") << QStringList{"classify", "123456"};
        QTest::newRow("classify letters") << QStringList{"classify", "12a45"};
        QTest::newRow("schedule bad date") << QStringList{"schedule", "2016-02-30"};
        QTest::newRow("schedule two dates") << QStringList{"schedule", "2016-12-01", "2016-12-02"};
        QTest::newRow("next-period missing code") << QStringList{"next-period"};
        QTest::newRow("next-period serial 121") << QStringList{"next-period", "161201121"};
        QTest::newRow("next-period --today without date") << QStringList{"next-period", "161201001", "--today"};
        QTest::newRow("build-fivestar-db without path") << QStringList{"build-fivestar-db"};
    }
    void badArguments()
    {
        QFETCH(QStringList, args);
        const auto run = RunToolWith(args);
        QCOMPARE(run.exitCode, kExitBadUsage);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY(run.err.endsWith('\n'));
    }

    void buildFiveStarDbFailureExitsOne()
    {
        QTemporaryDir dir;
        const auto run = RunToolWith({"build-fivestar-db", dir.filePath("missing/folder/data.db")});
        QCOMPARE(run.exitCode, kExitFailed);
        QVERIFY(!run.err.isEmpty());
    }

    void help()
    {
        const auto run = RunToolWith({"--help"});
        QCOMPARE(run.exitCode, kExitOk);
        for (const auto& command : Commands())
            QVERIFY(run.out.contains(q(command.name)));
    }

    // Without an option or QINGLAN_DATA_DIR the tool reads where the program keeps its data, or
    // where an earlier version left it while the program has not yet moved it up.
    void defaultDataFolder_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("nothing yet") << QStringList() << "qinglan";
        QTest::newRow("the present folder") << QStringList{"qinglan/Config.db"} << "qinglan";
        QTest::newRow("only the earlier folder") << QStringList{"qinglan/qinglan/Config.db"} << "qinglan/qinglan";
        QTest::newRow("both: the present one")
            << QStringList{"qinglan/Config.db", "qinglan/qinglan/Config.db"} << "qinglan";
        QTest::newRow("an earlier folder without Config.db")
            << QStringList{"qinglan/qinglan/settings.ini"} << "qinglan";
    }
    void defaultDataFolder()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, chosen);
        QTemporaryDir dir;
        for (const QString& file : files) {
            QVERIFY(QDir().mkpath(QFileInfo(dir.filePath(file)).path()));
            WriteFile(dir, file, "x");
        }
        const QByteArray savedData = qgetenv("QINGLAN_DATA_DIR");
        const QByteArray savedXdg = qgetenv("XDG_DATA_HOME");
        const bool hadData = qEnvironmentVariableIsSet("QINGLAN_DATA_DIR");
        const bool hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qunsetenv("QINGLAN_DATA_DIR");
        qputenv("XDG_DATA_HOME", dir.path().toUtf8());
        const QString resolved = q(ResolveToolDataDir(""));
        hadData ? void(qputenv("QINGLAN_DATA_DIR", savedData)) : void(qunsetenv("QINGLAN_DATA_DIR"));
        hadXdg ? void(qputenv("XDG_DATA_HOME", savedXdg)) : void(qunsetenv("XDG_DATA_HOME"));
        QCOMPARE(QDir::cleanPath(resolved), QDir::cleanPath(dir.filePath(chosen)));
    }
};

QTEST_APPLESS_MAIN(TestTool)
#include "TestTool.moc"
