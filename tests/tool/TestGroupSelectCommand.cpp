/*
 * Drives "make zx", the group-select maker, through the tool. It covers filter explanations in
 * order, defaults from an empty settings object, --complement under the chosen kinds, messages for
 * settings the maker refuses, and argument errors that exit with the bad-usage code. The counts
 * rest on 组六 giving C(10,3) = 120 numbers and 组三 giving 10 × 9 = 90.
 */
#include "TestPaths.h"
#include "TestSupport.h"
#include "ToolRun.h"

#include <QTemporaryDir>

using namespace qinglan::tool;

namespace {
// Path of a settings file under the test data folder's makers directory.
QString Fixture(const char* name)
{
    return QStringLiteral(QINGLAN_TEST_DATA_DIR "/makers/") + QLatin1String(name);
}

} // namespace

class TestGroupSelectCommand : public QObject
{
    Q_OBJECT

private slots:
    void explainsEveryFilterInOrder()
    {
        const auto run =
            RunToolWith({"make", "zx", "--settings", Fixture("group-select-filters.json"), "--explain"});
        QCOMPARE(run.exitCode, kExitOk);
        const QStringList result = run.out.trimmed().split(' ');
        // The fixture's filters must have removed these three.
        QVERIFY(!result.contains("024") && !result.contains("003") && !result.contains("188"));
        QStringList names;
        int killed = 0;
        for (const auto& line : run.err.split('\n', Qt::SkipEmptyParts)) {
            names << line.section(':', 0, 0);
            killed += line.section(": ", 1).toInt();
        }
        QCOMPARE(names, QStringList({"胆码", "胆组", "和值", "跨度", "二码组合"}));
        // Nine digits give C(9,3) = 84 组六 plus 9 × 8 = 72 组三, so 156. Each of them is either
        // printed or counted once against a filter.
        QCOMPARE(killed + result.size(), 156); // the numbers without a 9
    }

    void defaults()
    {
        QTemporaryDir dir;
        const auto run = RunToolWith({"make", "zx", "--settings", WriteFile(dir, "settings.json", "{}")});
        QCOMPARE(run.exitCode, kExitOk);
        // "{}" keeps both kinds and no filters, so 120 + 90 = 210 numbers, and nothing is
        // explained.
        QCOMPARE(run.out.trimmed().split(' ').size(), 210);
        QVERIFY(run.err.isEmpty());
    }

    void complementFollowsTheKinds()
    {
        QTemporaryDir dir;
        const QString settings = WriteFile(dir, "settings.json", R"({"kinds": ["组六"]})");
        const auto six = RunToolWith({"make", "zx", "--complement", "012 013", "--settings", settings});
        QCOMPARE(six.exitCode, kExitOk);
        // With only 组六, 120 numbers less the two given leaves 118.
        QCOMPARE(six.out.trimmed().split(' ').size(), 118);
        // Without settings both kinds apply, so 210 less 001 leaves 209.
        QCOMPARE(RunToolWith({"make", "zx", "--complement", "001"}).out.trimmed().split(' ').size(), 209);
    }

    void messages_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("message");
        QTest::newRow("no kind") << QStringList{} << R"({"kinds": []})" << "组三或组六最少要选择一种。\n";
        QTest::newRow("groups without count") << QStringList{} << R"({"groups": "12"})"
                                              << "您选择了胆组,但没有选择中出组数。\n";
        QTest::newRow("empty complement") << QStringList{"--complement", " "} << "{}" << "请填写需要反集的号码。\n";
        // Only the start of the message is checked, since the tool may add more after the key.
        QTest::newRow("bad key") << QStringList{} << R"({"typed": "123"})" << "未知的键 \"typed\"";
    }
    void messages()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, json);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString settings = WriteFile(dir, "settings.json", json);
        const auto run = RunToolWith(QStringList{"make", "zx", "--settings", settings} + args);
        QCOMPARE(run.exitCode, kExitFailed);
        QVERIFY(run.out.isEmpty());
        // Each row's message need only appear somewhere in stderr, while stdout must stay empty.
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing to do") << QStringList{"make", "zx"};
        // --explain and --complement cannot be combined.
        QTest::newRow("explain with complement") << QStringList{"make", "zx", "--complement", "1", "--explain"};
        QTest::newRow("stray") << QStringList{"make", "zx", "--width", "3"};
    }
    void badArguments()
    {
        QFETCH(QStringList, args);
        const auto run = RunToolWith(args);
        QCOMPARE(run.exitCode, kExitBadUsage);
        // A usage error writes exactly one line.
        QCOMPARE(run.err.count('\n'), 1);
    }
};

QTEST_APPLESS_MAIN(TestGroupSelectCommand)
#include "TestGroupSelectCommand.moc"
