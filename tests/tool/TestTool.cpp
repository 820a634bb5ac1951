/*
 * Runs the command-line tool through RunToolWith and checks its exit code, stdout and stderr,
 * either against exact text or against words the output must contain. Most of the file is one
 * table of refusals: each row pairs arguments with the expected exit code and a phrase. refusals()
 * then checks every such message for one shape: one Chinese line with no English left once the
 * words that stay as typed are stripped. Rows that need settings files or a history write them
 * into m_files while the table is built, so they exist when the rows run. defaultDataFolder calls
 * ResolveToolDataDir in-process, with the environment swapped and restored around the call.
 */
#include "HistoryFixture.h"
#include "TestSupport.h"
#include "ToolFiles.h"
#include "ToolRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace qinglan::tool;

class TestTool : public QObject
{
    Q_OBJECT

private slots:
    void classify()
    {
        // For 12345 the expected fields follow from the digits: sum 1+2+3+4+5 = 15, span 5−1 = 4,
        // road is each digit mod 3 (1,2,0,1,2 → 12012). Only 5 counts as 大. Pair sums run from 1+2
        // = 3 to 4+5 = 9, and pair differences from 1 to 4.
        const auto run = RunToolWith({"classify", "12345"});
        QCOMPARE(run.exitCode, kExitOk);
        QCOMPARE(run.out, QString("sum: 15\nspan: 4\nroad: 12012\nsize: 小小小小大\nparity: 奇偶奇偶奇\n"
                                  "edge: 边中中中中\nshape: \"组120\"\npair-sums: 3,4,5,6,7,8,9\npair-diffs: 1,2,3,4\n"));
        // The shape label takes a different form for three, four and five digits, so each is
        // matched with its exact spacing inside the quotes.
        QVERIFY(RunToolWith({"classify", "112"}).out.contains("shape: \"组三\"\n"));
        QVERIFY(RunToolWith({"classify", "1122"}).out.contains("shape: \"组 6\"\n"));
        QVERIFY(RunToolWith({"classify", "11112"}).out.contains("shape: \"组  5\"\n"));
    }

    void schedule()
    {
        // One day's draw schedule: 120 periods, with a gap between the early-morning and daytime
        // runs.
        const auto run = RunToolWith({"schedule", "2016-12-01"});
        QCOMPARE(run.exitCode, kExitOk);
        const auto lines = run.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 120);
        // Periods 001–023 are 5 minutes apart from 00:05: 001 + 22 × 5 min = 01:55 for 023.
        QCOMPARE(lines[0], QString("001 2016-12-01 00:05:00"));
        QCOMPARE(lines[22], QString("023 2016-12-01 01:55:00"));
        // After the gap, 024 opens at 10:00 and steps by 10 minutes: 10:00 + 72 × 10 min = 22:00
        // for 096.
        QCOMPARE(lines[23], QString("024 2016-12-01 10:00:00"));
        QCOMPARE(lines[95], QString("096 2016-12-01 22:00:00"));
        // From 097 the step is 5 minutes again: 22:05 + 23 × 5 min lands on 00:00 of the next day
        // for 120.
        QCOMPARE(lines[96], QString("097 2016-12-01 22:05:00"));
        QCOMPARE(lines[119], QString("120 2016-12-02 00:00:00"));
    }

    void nextPeriod()
    {
        // Period codes are yyMMddNNN. Serial 099 simply steps to 100.
        QCOMPARE(RunToolWith({"next-period", "161201099"}).out, QString("161201100\n"));
        // Serial 120 is the last of the day and rolls to 001 of the --today date. The third check
        // shows the option is accepted before or after the code.
        QCOMPARE(RunToolWith({"next-period", "161201120", "--today", "2016-12-02"}).out, QString("161202001\n"));
        QCOMPARE(RunToolWith({"next-period", "--today", "2016-12-02", "161201120"}).out, QString("161202001\n"));
    }

    // Every refusal a player reads: exit 2 for bad arguments, 1 for an input file the command could
    // not take; one line on stderr, in Chinese. Option names, placeholders (FILE, yyyy-MM-dd), the
    // makers' names and what the player typed stay as they are.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("words");
        // Both paths sit under a root folder that does not exist, so any step that opens them
        // fails.
        const QString missing = QStringLiteral("/nonexistent-qinglan/file.txt");
        const QString noData = QStringLiteral("/nonexistent-qinglan/data");
        const int usage = kExitBadUsage;
        QTest::newRow("no command") << QStringList() << usage << "缺少命令";
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << usage << "没有命令 'frobnicate'";
        QTest::newRow("classify without digits") << QStringList{"classify"} << usage << "只要一个参数";
        QTest::newRow("classify one digit") << QStringList{"classify", "1"} << usage << "要 2 到 5 个数字";
        QTest::newRow("classify six digits")
            << QStringList{"classify", "123456"} << usage << "要 2 到 5 个数字";
        QTest::newRow("classify letters") << QStringList{"classify", "12a45"} << usage << "而不是 '12a45'";
        QTest::newRow("schedule bad date")
            << QStringList{"schedule", "2016-02-30"} << usage << "不是 yyyy-MM-dd";
        QTest::newRow("schedule two dates")
            << QStringList{"schedule", "2016-12-01", "2016-12-02"} << usage << "至多要一个参数";
        QTest::newRow("next-period missing code") << QStringList{"next-period"} << usage << "缺少期号";
        QTest::newRow("next-period serial 121")
            << QStringList{"next-period", "161201121"} << usage << "不是期号";
        QTest::newRow("next-period --today without date")
            << QStringList{"next-period", "161201001", "--today"} << usage << "--today 后面缺少值";
        QTest::newRow("build-fivestar-db without path")
            << QStringList{"build-fivestar-db"} << usage << "只要一个参数";
        QTest::newRow("convert alone") << QStringList{"convert"} << usage << "convert 要";
        QTest::newRow("convert --pane without play")
            << QStringList{"convert", "--pane", missing} << usage << "要两个参数";
        QTest::newRow("intersect without tolerance")
            << QStringList{"intersect", missing} << usage << "缺少 --tolerance";
        QTest::newRow("intersect tolerance 15")
            << QStringList{"intersect", "--tolerance", "15", missing} << usage << "--tolerance 应为";
        QTest::newRow("intersect tolerance without value")
            << QStringList{"intersect", "--tolerance"} << usage << "--tolerance 后面缺少值";
        QTest::newRow("intersect no file")
            << QStringList{"intersect", "--tolerance", "0"} << usage << "1 到 15 个文件";
        // Unlike the rows above, the arguments here are well formed, so the refusal comes from
        // reading the file and the exit code is 1.
        QTest::newRow("intersect missing file")
            << QStringList{"intersect", "--tolerance", "0", missing} << kExitFailed << "文件不存在";
        QTest::newRow("verify unknown option")
            << QStringList{"verify", "--kind", "1"} << usage << "verify 没有选项 '--kind'";
        QTest::newRow("verify nothing") << QStringList{"verify"} << usage << "verify 缺少";
        QTest::newRow("verify periods 0")
            << QStringList{"verify", "--positions", "345", "--periods", "0", "--bets", missing} << usage
            << "--periods 应为";
        QTest::newRow("verify positions 54")
            << QStringList{"verify", "--positions", "54", "--periods", "10", "--bets", missing} << usage
            << "--positions 应为";
        // noData is passed so the row does not depend on any real data folder. The missing bets
        // file is what gets refused.
        QTest::newRow("verify missing bets")
            << QStringList{"verify", "--positions", "345",        "--periods", "10",
                           "--bets", missing,       "--data-dir", noData}
            << kExitFailed << "文件不存在";
        QTest::newRow("scheme-test no file") << QStringList{"scheme-test"} << usage << "缺少 REPLY_FILE";
        QTest::newRow("scheme-test two files")
            << QStringList{"scheme-test", missing, missing} << usage << "只要一个 REPLY_FILE";
        QTest::newRow("scheme-test tolerance 5")
            << QStringList{"scheme-test", "--tolerance", "5", missing} << usage << "--tolerance 应为";
        QTest::newRow("scheme-test missing file")
            << QStringList{"scheme-test", missing} << kExitFailed << "文件不存在";
        QTest::newRow("make no maker") << QStringList{"make"} << usage << "要先写做号器";
        QTest::newRow("make 6x") << QStringList{"make", "6x"} << usage << "要先写做号器";
        QTest::newRow("make stray word")
            << QStringList{"make", "3x", "extra"} << usage << "make 没有参数 'extra'";
        QTest::newRow("make settings without value")
            << QStringList{"make", "3x", "--settings"} << usage << "--settings 后面缺少值";
        QTest::newRow("make data folder without value")
            << QStringList{"make", "2x", "--data-dir"} << usage << "--data-dir 后面缺少值";
        QTest::newRow("make without settings") << QStringList{"make", "3x"} << usage << "缺少 --settings";
        QTest::newRow("make zx without settings") << QStringList{"make", "zx"} << usage << "缺少 --settings";
        QTest::newRow("make complement with explain")
            << QStringList{"make", "zx", "--complement", "123", "--explain"} << usage
            << "不能与 --complement 同用";
        // The settings file is missing too, yet the conflict is reported with exit 2. Argument
        // checks run before any file is opened.
        QTest::newRow("make complement with settings")
            << QStringList{"make", "3x", "--complement", "123", "--settings", missing} << usage << "不能与";
        QTest::newRow("make missing settings file")
            << QStringList{"make", "3x", "--settings", missing} << kExitFailed << "文件不存在";
        QTest::newRow("backtest no maker") << QStringList{"backtest"} << usage << "要先写做号器";
        QTest::newRow("backtest unknown option")
            << QStringList{"backtest", "3x", "--kind", "1"} << usage << "backtest 没有选项 '--kind'";
        QTest::newRow("backtest without value")
            << QStringList{"backtest", "3x", "--periods"} << usage << "--periods 后面缺少值";
        QTest::newRow("backtest periods word")
            << QStringList{"backtest", "3x", "--periods", "many"} << usage << "--periods 应为";
        QTest::newRow("backtest cost word")
            << QStringList{"backtest", "3x", "--cost", "two"} << usage << "--cost 应为金额";
        QTest::newRow("backtest positions 12")
            << QStringList{"backtest", "3x", "--positions", "12"} << usage << "--positions 应为";
        // The settings file is missing, but the usage error wins. --stop-after is refused unless
        // --plan is also given.
        QTest::newRow("backtest cap without plan")
            << QStringList{"backtest", "3x", "--settings", missing, "--stop-after", "2"} << usage
            << "要与 --plan 同用";
        QTest::newRow("backtest without settings")
            << QStringList{"backtest", "3x"} << usage << "缺少 --settings";
        QTest::newRow("backtest missing settings file")
            << QStringList{"backtest", "3x", "--settings", missing} << kExitFailed << "文件不存在";
        QTest::newRow("plan-table unknown option")
            << QStringList{"plan-table", "--kind", "1"} << usage << "plan-table 没有选项 '--kind'";
        QTest::newRow("plan-table without plan")
            << QStringList{"plan-table", "--prize", "1000"} << usage << "缺少 --plan";
        QTest::newRow("plan-table without prize")
            << QStringList{"plan-table", "--plan", "翻倍:2"} << usage << "缺少 --prize";
        QTest::newRow("plan-table bets word")
            << QStringList{"plan-table", "--bets", "ten"} << usage << "--bets 应为整数";
        QTest::newRow("plan-table prize 1.005")
            << QStringList{"plan-table", "--prize", "1.005"} << usage << "--prize 应为";
        QTest::newRow("plan-table max-multiple 0")
            << QStringList{"plan-table", "--max-multiple", "0"} << usage << "--max-multiple 应为";
        QTest::newRow("trend unknown option")
            << QStringList{"trend", "--kind", "digit"} << usage << "trend 没有选项 '--kind'";
        QTest::newRow("import-history no file") << QStringList{"import-history"} << usage << "缺少 FILE";
        QTest::newRow("import-history unknown option") << QStringList{"import-history", "--force", missing}
                                                       << usage << "import-history 没有选项 '--force'";
        QTest::newRow("import-history data folder without value")
            << QStringList{"import-history", missing, "--data-dir"} << usage << "--data-dir 后面缺少值";
        QTest::newRow("import-history missing file")
            << QStringList{"import-history", missing, "--data-dir", noData} << kExitFailed << "文件不存在";
        QTest::newRow("export-history unknown option")
            << QStringList{"export-history", "--csv"} << usage << "export-history 没有选项 '--csv'";
        QTest::newRow("export-history bad day") << QStringList{"export-history", "--from", "2019-02-30"}
                                                << usage << "--from 应为日期 yyyy-MM-dd，而不是 '2019-02-30'";
        QTest::newRow("export-history from after to")
            << QStringList{"export-history", "--from", "2019-05-02", "--to", "2019-05-01"} << usage << "晚于";
        QTest::newRow("export-history day without value")
            << QStringList{"export-history", "--to"} << usage << "--to 后面缺少值";
        QTest::newRow("export-history no history")
            << QStringList{"export-history", "--data-dir", noData} << kExitFailed << "没有开奖历史";
        QTest::newRow("download without days")
            << QStringList{"download", "--data-dir", noData} << usage << "缺少 --from 和 --to";
        QTest::newRow("download unknown option")
            << QStringList{"download", "--days", "3"} << usage << "download 没有选项 '--days'";
        QTest::newRow("download from after to")
            << QStringList{"download", "--from", "2019-05-02", "--to", "2019-05-01", "--data-dir", noData}
            << usage << "晚于";
        // The figures and plans the back-test and the plan table check, named by the option.
        QTest::newRow("backtest cost over the cap")
            << QStringList{"backtest", "3x", "--cost", "1e7"} << usage << "--cost：每注金额应在 0 到 1000000 之间";
        QTest::newRow("backtest group-six prize over the cap")
            << QStringList{"backtest", "zx", "--prize", "320,2e9"} << usage << "--prize：组六奖金应在";
        QTest::newRow("backtest unknown plan")
            << QStringList{"backtest", "3x", "--plan", "倍投:2"} << usage << "--plan：倍投方式应为";
        // The fixed plan 固定:3 starts at multiple 3, so a cap of 2 is below its first step and is
        // refused with the number 3 quoted.
        QTest::newRow("backtest cap below the first step")
            << QStringList{"backtest", "3x", "--settings", missing, "--plan", "固定:3", "--max-multiple", "2"}
            << usage << "--max-multiple：限倍应不低于第一期的倍数 3";
        QTest::newRow("plan-table no steps")
            << QStringList{"plan-table", "--prize", "100", "--plan", "翻倍:2", "--steps", "0"} << usage
            << "--steps：期数应在 1 到 1000 之间，而不是 0";
        QTest::newRow("plan-table rate too high")
            << QStringList{"plan-table", "--prize", "100", "--plan", "利润率:10001"} << usage << "--plan：利润率应在";
        QTest::newRow("plan-table a zero in the list")
            << QStringList{"plan-table", "--prize", "100", "--plan", "自定义:1,0"} << usage << "--plan：自定义的倍数";
        QTest::newRow("plan-table free bets")
            << QStringList{"plan-table", "--prize", "100", "--plan", "翻倍:2", "--cost", "0"} << usage
            << "--cost：每注金额应在 0.01";
        // What the settings-file reader refuses, as make and backtest say it.
        const auto settings = [this](const char* name, const char* json) {
            QFile file(m_files.filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write(json) < 0)
                qFatal("cannot write %s", name);
            return file.fileName();
        };
        QTest::newRow("make unknown key")
            << QStringList{"make", "2x", "--settings", settings("colour.json", R"({"colour": "red"})")}
            << kExitFailed << "未知的键";
        QTest::newRow("make broken JSON")
            << QStringList{"make", "2x", "--settings", settings("broken.json", "{\"sums\": [1,}")} << kExitFailed
            << "JSON 格式有误（第 1 行第";
        QTest::newRow("make cut-off JSON")
            << QStringList{"make", "2x", "--settings", settings("cut.json", "{\"sums\": [1")} << kExitFailed
            << "提前结束";
        QTest::newRow("make a list of the wrong type")
            << QStringList{"make", "3x", "--settings", settings("type.json", R"({"sums": "1"})")} << kExitFailed
            << "应为整数的数组，而不是文本";
        QTest::newRow("make a sum out of range")
            << QStringList{"make", "2x", "--settings", settings("sum.json", R"({"sums": [19]})")} << kExitFailed
            << "19 不在 0–18 之间";
        QTest::newRow("make not an object")
            << QStringList{"make", "2x", "--settings", settings("array.json", "[1]")} << kExitFailed
            << "设置文件应是一个 JSON 对象";
        QTest::newRow("make refill of no box")
            << QStringList{"make", "3x", "--settings",
                           settings("refill.json", R"({"refill": {"sums": {"periods": 1}}})")}
            << kExitFailed << "不是提取能填的框";
        // Stores 10 periods of history in m_files, so the next row finds data and gets as far as
        // reading its settings. roadText is then refused as an unknown key for the 2x maker.
        StoreHistory(s(m_files.filePath("Config.db")), MakeHistory(10));
        QTest::newRow("backtest settings of another maker")
            << QStringList{"backtest", "2x", "--settings", settings("road.json", R"({"roadText": "0"})"),
                           "--data-dir", m_files.path()}
            << kExitFailed << "未知的键";
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, words);
        // The shared contract for every row: the given exit code, nothing on stdout, and exactly
        // one line on stderr that ends in a newline.
        const auto run = RunToolWith(args);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY(run.err.endsWith('\n'));
        QVERIFY2(run.err.contains(words), qPrintable(run.err));
        // What is left once the words that stay as they are are taken out: no English word.
        QString rest = run.err;
        // Strips, in order, everything allowed to stay in Latin letters. Example: "qinglan-tool:
        // verify 没有选项 '--kind'" loses its prefix, then verify, then '--kind', which leaves only
        // Han text.
        rest.remove(QStringLiteral("qinglan-tool: "));
        for (const auto& command : Commands())
            rest.remove(QRegularExpression("\\b" + QRegularExpression::escape(q(command.name)) + "\\b"));
        // Quoted text is stripped before paths and options, so a quoted value holding a slash or
        // -- goes whole. Otherwise the path pattern could eat part of a quote and leave its other
        // half behind.
        rest.remove(QRegularExpression(QStringLiteral("'[^']*'")));   // what was typed
        rest.remove(QRegularExpression(QStringLiteral("\"[^\"]*\""))); // what a file holds
        rest.remove(QRegularExpression(QStringLiteral("\\S*/\\S*"))); // paths
        rest.remove(QRegularExpression(QStringLiteral("--[a-z-]+"))); // option names
        // Also strips the fixed placeholders, the maker names (2x–5x, zx) and the value all, which
        // may appear as written.
        rest.remove(QRegularExpression(QStringLiteral("\\b(yyyy-MM-dd|yyMMddNNN|zx|all|[2-5]x)\\b")));
        // Runs of two or more capitals or underscores, such as FILE or REPLY_FILE, count as
        // placeholders.
        rest.remove(QRegularExpression(QStringLiteral("\\b[A-Z_]{2,}\\b"))); // placeholders
        // Any run of two or more Latin letters left at this point counts as English. A single
        // letter is tolerated.
        const QRegularExpression english(QStringLiteral("[A-Za-z]{2,}"));
        QVERIFY2(!english.match(rest).hasMatch(), qPrintable(QStringLiteral("English in: ") + run.err));
        // At least one Han character must remain, so a message made only of kept words does not
        // pass as Chinese.
        QVERIFY2(rest.contains(QRegularExpression(QStringLiteral("\\p{Han}"))), qPrintable(run.err));
    }

    void buildFiveStarDbFailureExitsOne()
    {
        QTemporaryDir dir;
        // The parent folders of the target path were never made, so the build cannot create the
        // file and must exit 1 with a message.
        const auto run = RunToolWith({"build-fivestar-db", dir.filePath("missing/folder/data.db")});
        QCOMPARE(run.exitCode, kExitFailed);
        QVERIFY(!run.err.isEmpty());
    }

    void help()
    {
        const auto run = RunToolWith({"--help"});
        QCOMPARE(run.exitCode, kExitOk);
        // The help text must name every command listed by Commands(), so a newly added command
        // fails here until its help line exists.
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
        // Only the nested qinglan/qinglan holds Config.db, so the resolver falls back to it.
        QTest::newRow("only the earlier folder") << QStringList{"qinglan/qinglan/Config.db"} << "qinglan/qinglan";
        QTest::newRow("both: the present one")
            << QStringList{"qinglan/Config.db", "qinglan/qinglan/Config.db"} << "qinglan";
        // An earlier folder is chosen only when it holds Config.db. Any other file there leaves
        // the present folder chosen.
        QTest::newRow("an earlier folder without Config.db")
            << QStringList{"qinglan/qinglan/settings.ini"} << "qinglan";
    }
    void defaultDataFolder()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, chosen);
        QTemporaryDir dir;
        for (const QString& file : files) {
            // Makes the nested parent folders (for example qinglan/qinglan) before the file is
            // written.
            QVERIFY(QDir().mkpath(QFileInfo(dir.filePath(file)).path()));
            WriteFile(dir, file, "x");
        }
        // qgetenv cannot tell "unset" from "set to empty", so the presence flags are kept
        // separately. This lets each variable go back to exactly its earlier state.
        const QByteArray savedData = qgetenv("QINGLAN_DATA_DIR");
        const QByteArray savedXdg = qgetenv("XDG_DATA_HOME");
        const bool hadData = qEnvironmentVariableIsSet("QINGLAN_DATA_DIR");
        const bool hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qunsetenv("QINGLAN_DATA_DIR");
        qputenv("XDG_DATA_HOME", dir.path().toUtf8());
        // An empty argument stands for "no --data-dir". With QINGLAN_DATA_DIR unset, the result
        // depends only on XDG_DATA_HOME, which points at the temporary folder.
        const QString resolved = q(ResolveToolDataDir(""));
        // Restored before the comparison, since a failing QCOMPARE returns from the function and
        // would otherwise leave the process environment changed for later tests.
        hadData ? void(qputenv("QINGLAN_DATA_DIR", savedData)) : void(qunsetenv("QINGLAN_DATA_DIR"));
        hadXdg ? void(qputenv("XDG_DATA_HOME", savedXdg)) : void(qunsetenv("XDG_DATA_HOME"));
        // cleanPath on both sides keeps trailing slashes or doubled separators from failing the
        // comparison.
        QCOMPARE(QDir::cleanPath(resolved), QDir::cleanPath(dir.filePath(chosen)));
    }

private:
    // Lives as long as the test object, so the files written while refusals_data builds its rows
    // stay on disk until every refusals row has run.
    QTemporaryDir m_files; // the settings files of the refusals
};

QTEST_APPLESS_MAIN(TestTool)
#include "TestTool.moc"
