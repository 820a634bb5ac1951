/*
 * Runs qinglan-tool's "make 4x" in a child process and checks its output against
 * makers::MakeFourStar run in-process on the same settings file, so the command and the core must
 * agree. With --explain, each stderr line is a filter name, a colon and how many numbers that
 * filter removed. The test checks the names' order, and that the removed and printed numbers
 * together total 5000. The errors case covers an unreadable settings file and --complement.
 */
#include "TestPaths.h"
#include "TestSupport.h"
#include "ToolRun.h"
#include "makers/FourStarMaker.h"
#include "makers/MakerSettingsJson.h"

#include <QFile>

using namespace qinglan;
using namespace qinglan::tool;

class TestFourStarCommand : public QObject
{
    Q_OBJECT

private slots:
    // The tool prints what the core makes of the same file, and explains every filter in order.
    void matchesTheCoreAndExplainsEveryFilter()
    {
        const QString path = QStringLiteral(QINGLAN_TEST_DATA_DIR "/makers/four-star-filters.json");
        const auto run = RunToolWith({"make", "4x", "--settings", path, "--explain"});
        QCOMPARE(run.exitCode, kExitOk);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto settings = makers::FourStarSettingsFromJson(file.readAll().toStdString());
        QVERIFY(settings.ok());
        const auto outcome = makers::MakeFourStar(*settings);
        QVERIFY(outcome.ok());
        QCOMPARE(run.out, q(outcome->result) + '\n');

        QStringList names;
        int killed = 0;
        for (const auto& line : run.err.split('\n', Qt::SkipEmptyParts)) {
            names << line.section(':', 0, 0);
            // The name is the text before the first ':', and the count is whatever follows the
            // first ": ", so a line "和值: 12" adds 12.
            killed += line.section(": ", 1).toInt();
        }
        QCOMPARE(names, QStringList({"胆码", "胆组", "三码组合", "和值", "跨度", "大小", "奇偶", "边中", "012路",
                                     "近期开出号"}));
        QCOMPARE(killed + run.out.trimmed().split(' ').size(), 5000);
    }

    void errors()
    {
        const auto missing = RunToolWith({"make", "4x", "--settings", "/nonexistent/four.json"});
        QCOMPARE(missing.exitCode, kExitFailed);
        QVERIFY(missing.err.contains("无法读取文件 /nonexistent/four.json：文件不存在。"));
        const auto complement = RunToolWith({"make", "4x", "--complement", "0000 0001"});
        QCOMPARE(complement.exitCode, kExitOk);
        // Ten thousand four-digit numbers, less the two given, leaves 9998.
        QCOMPARE(complement.out.trimmed().split(' ').size(), 9998);
    }
};

QTEST_APPLESS_MAIN(TestFourStarCommand)
#include "TestFourStarCommand.moc"
