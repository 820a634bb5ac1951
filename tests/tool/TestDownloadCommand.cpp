// qinglan-tool download --from --to: exactly the days asked for, from the results site in the
// data folder's settings; a day served cut short is named and the exit code is 1.
#include "ConfigDb.h"
#include "DataFolderLock.h"
#include "DrawSource.h"
#include "PlanService.h"
#include "TestSupport.h"
#include "ToolRun.h"
#include "app/FakeHttpServer.h"
#include "draws/PeriodCode.h"

#include <QDate>
#include <QLockFile>
#include <QSettings>

#include <chrono>
#include <future>
#include <map>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qinglan;

namespace {

// Opens the data folder's Config.db read-only and groups every stored draw by its date string, so
// a test can count the days stored and the rows of each. The bound of 1000000 recent draws is far
// above the few days these tests store, so all of them come back.
std::map<QString, std::vector<DrawRecord>> StoredDays(const QTemporaryDir& dir)
{
    ConfigDb db(s(dir.filePath("Config.db")), ConfigDb::ReadOnly{});
    std::map<QString, std::vector<DrawRecord>> days;
    for (auto& draw : db.recentDraws(1000000))
        days[q(draw.date)].push_back(draw);
    return days;
}

// The settings are written when the QSettings object is destroyed at the end of this function.
// That happens before any tool run that reads the results site and the 10 s request timeout from
// settings.ini.
void UseResultsSite(const QTemporaryDir& dir, const QString& url)
{
    QSettings settings(dir.filePath("settings.ini"), QSettings::IniFormat);
    settings.setValue("Network/ResultsSite", url);
    settings.setValue("Network/RequestTimeoutMs", 10000);
}

// Gives the ISO date `back` days before today, so Day(0) is today and Day(2) two days ago. A
// negative value gives a day to come, as Day(-1) in refusals_data.
QString Day(int back)
{
    return QDate::currentDate().addDays(-back).toString(Qt::ISODate);
}

// Builds one page with an li for each serial from first to last inclusive. Each li carries the
// period code made from the date and serial, and every result is "1 2 3 4 5". For example,
// AwardPageOf(d, 24, 120) lists 97 periods and lacks 001–023.
QByteArray AwardPageOf(const QString& day, int first, int last)
{
    const Date date = ParseDate(s(day)).value();
    QByteArray page = "<html><body><div class=\"lottery-results\"><ul>\r\n";
    for (int serial = first; serial <= last; ++serial) {
        const QByteArray period = QByteArray::fromStdString(MakePeriodCode(date, serial));
        page += "<li data-result=\"1 2 3 4 5\" data-period=\"" + period + "\"><span>" + period.right(3) +
                "</span></li>\r\n";
    }
    return page + "</ul></div></body></html>";
}

} // namespace

class TestDownloadCommand : public QObject
{
    Q_OBJECT

private slots:
    void storesExactlyTheDaysAskedFor()
    {
        // Every server is bound to port 0 so the system picks free ports; the ports actually used
        // come back from start().
        planserver::PlanServiceConfig config;
        config.planServer = {"127.0.0.1", 0};
        config.secondServer = {"127.0.0.1", 0};
        config.resultsSite = {"127.0.0.1", 0};
        for (auto& line : config.lineServers)
            line = {"127.0.0.1", 0};
        config.presence = {"127.0.0.1", 0};
        planserver::PlanService service(config);
        const auto bound = service.start();
        QVERIFY(bound.ok());
        QTemporaryDir dir;
        UseResultsSite(dir, QStringLiteral("http://127.0.0.1:%1").arg(bound->resultsSite.port));
        {
            ConfigDb db(s(dir.filePath("Config.db")));
            for (const int back : {5, 1}) {
                const std::string day = s(Day(back));
                // One row per day with the number 99999, so any overwrite of days 5 and 1 would
                // show at the check below.
                db.replaceDay(day, {{day, MakePeriodCode(ParseDate(day).value(), 1), "99999", 1}});
            }
        }
        const auto run = RunToolWith({"download", "--from", Day(4), "--to", Day(2), "--data-dir", dir.path()});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QString("历史奖号已下载完毕。\n"));
        // The progress on stderr names the last of the three days asked for as 3/3.
        QVERIFY2(run.err.contains(Day(2) + " (3/3)"), qPrintable(run.err));

        const auto days = StoredDays(dir);
        // Three downloaded days plus the two stored beforehand; a download outside --from..--to
        // would raise the count.
        QCOMPARE(int(days.size()), 5);
        for (const int back : {4, 3, 2}) {
            const auto& rows = days.at(Day(back));
            QCOMPARE(int(rows.size()), 120);
            const Date date = ParseDate(s(Day(back))).value();
            for (const auto& row : rows)
                QCOMPARE(q(row.number), q(service.draws().draw(date, row.serial).number));
        }
        for (const int back : {5, 1})
            QCOMPARE(q(days.at(Day(back)).front().number), QString("99999"));
    }

    void namesADayServedCutShort()
    {
        FakeHttpServer site;
        // The page path is the date as yyyyMMdd plus ".html", and only these three paths are
        // served.
        const auto page = [](const QString& day) { return QDate::fromString(day, Qt::ISODate).toString("yyyyMMdd").toLatin1() + ".html"; };
        // A past day's page that stops cleanly after 060 reads whole up to there, but is not the day.
        site.add({page(Day(4)), 200, AwardPageOf(Day(4), 1, 60)});
        site.add({page(Day(3)), 200, AwardPageOf(Day(3), 1, 120)});
        // Starting at serial 24 leaves out the first 23 periods of day 2.
        site.add({page(Day(2)), 200, AwardPageOf(Day(2), 24, 120)});
        QTemporaryDir dir;
        UseResultsSite(dir, site.url());
        const auto run = RunToolWith({"download", "--from", Day(4), "--to", Day(2), "--data-dir", dir.path()});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, "3 天中 1 天的开奖号已保存，2 天未保存：\n" + Day(4) + "：页面缺少第 061–120 期，未保存\n" + Day(2) +
                              "：页面缺少第 001–023 期，未保存\n");
        const auto days = StoredDays(dir);
        // Only day 3 is stored, so a day cut short stores no partial rows.
        QCOMPARE(int(days.size()), 1);
        QCOMPARE(int(days.at(Day(3)).size()), 120);
    }

    // A day left out says why in words that name it: a page over the size cap names the cap, a
    // redirect to another port is refused as another address; an error status stays short.
    void namesWhyADayWasNotRead_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("elsewhere"); // redirected to another server's port
        QTest::addColumn<QString>("reason");
        // A body of 9 MB is over the 8192 KB cap that the reason names.
        QTest::newRow("9 MB page") << 200 << QByteArray(9 * 1024 * 1024, 'x') << false
                                   << "未读到（服务器的回复过大（超过 8192 KB）：";
        QTest::newRow("redirect to another port") << 302 << QByteArray() << true
                                                  << "未读到（服务器把请求转到了另一个地址，已拒绝：";
        QTest::newRow("not found") << 404 << QByteArray("gone") << false << "未读到（服务器回复 404）";
    }
    // The other server holds a whole page for the same day. Because it must end with no requests,
    // a redirect to it was refused rather than followed, and an error status never falls back to
    // it.
    void namesWhyADayWasNotRead()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, elsewhere);
        QFETCH(QString, reason);
        FakeHttpServer other;
        other.add({".html", 200, AwardPageOf(Day(2), 1, 120)});
        FakeHttpServer site;
        const QByteArray page = QDate::fromString(Day(2), Qt::ISODate).toString("yyyyMMdd").toLatin1() + ".html";
        // The Location header is sent only for the redirect row, pointing at the same page on the
        // other server's port.
        site.add({page, status, body, 0, elsewhere ? "Location: " + other.url().toLatin1() + "/" + page + "\r\n" : QByteArray()});
        QTemporaryDir dir;
        UseResultsSite(dir, site.url());
        const auto run = RunToolWith({"download", "--from", Day(2), "--to", Day(2), "--data-dir", dir.path()});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.out.startsWith("1 天的开奖号都未保存：\n" + Day(2) + "：" + reason), qPrintable(run.out));
        QVERIFY(other.targets().isEmpty());
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("ends before it starts") << QStringList{"--from", Day(1), "--to", Day(2)} << 2;
        QTest::newRow("a day to come") << QStringList{"--from", Day(1), "--to", Day(-1)} << 2;
        QTest::newRow("no --to") << QStringList{"--from", Day(1)} << 2;
        QTest::newRow("program running") << QStringList{"--from", Day(1), "--to", Day(1)} << 1;
    }
    // Every row runs while the data folder lock is already held. The rows with bad arguments still
    // end with 2, so argument errors win over the lock. The row with valid arguments ends with 1,
    // and no row creates Config.db.
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QTemporaryDir dir;
        QLockFile program(dir.filePath(kDataFolderLockName));
        // tryLock(0) does not wait, so a lock left by anything else fails the test at once.
        QVERIFY(program.tryLock(0));
        const auto run = RunToolWith(QStringList{"download"} + args + QStringList{"--data-dir", dir.path()});
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY(!run.err.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath("Config.db")));
    }

    // A settings file that is a FIFO whose writer stays but never writes, or another tool writing
    // the history: said at once (5 s at most), nothing downloaded or stored.
    void refusedAtOnce_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("settings.ini is a FIFO") << "fifo";
        QTest::newRow("another tool writes the history") << "writing";
    }
    void refusedAtOnce()
    {
        QFETCH(QString, obstacle);
        QTemporaryDir dir;
        const QString ini = dir.filePath("settings.ini");
        int writer = -1;
        std::optional<DataFolderHold> writing;
        if (obstacle == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
            // Opening the FIFO for reading and writing keeps a writer that never writes. A reader
            // that opened it would block instead of seeing the end of the file.
            writer = ::open(QFile::encodeName(ini).constData(), O_RDWR | O_CLOEXEC);
            QVERIFY(writer >= 0);
        } else {
            // Holding the folder for writing stands for another tool writing the history.
            writing = DataFolderHold::take(s(dir.path()), DataFolderHold::Kind::Writing);
            QVERIFY(writing);
        }
        const QStringList args{"download", "--from", Day(1), "--to", Day(1), "--data-dir", dir.path()};
        // The tool runs on another thread so that a command that blocks can be timed out after 5
        // s.
        auto running = std::async(std::launch::async, [args] { return RunToolWith(args); });
        const bool ended = running.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        // Closing only after the wait makes the check meaningful; before get(), it lets a reader
        // still blocked see the end of the file and return.
        if (writer >= 0)
            ::close(writer); // lets a waiting reader go, so that the failure is reported instead of hanging
        QVERIFY2(ended, "download waited");
        const ToolRun run = running.get();
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, "qinglan-tool: " +
                              (obstacle == "fifo" ? "不是普通文件：" + ini : QString("另一个程序正在写入开奖历史，请稍后再试。")) +
                              "\n");
        QVERIFY(!QFile::exists(dir.filePath("Config.db")));
    }
};

QTEST_GUILESS_MAIN(TestDownloadCommand)
#include "TestDownloadCommand.moc"
