#include "AppFixture.h"
#include "DrawSource.h"
#include "FakeHttpServer.h"
#include "TestSupport.h"
#include "ToolRun.h"
#include "EventLoopPause.h"
#include "draws/HistoryDownloadWindow.h"
#include "draws/HistoryDownloadRun.h"
#include "draws/HistoryImport.h"
#include "shell/ToggleButton.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QThreadPool>
#include <QtTest>

#include <map>

using namespace qinglan;
using namespace qinglan::app;

namespace {

constexpr int kRunTimeoutMs = 60000;

// The stored draws of each day, by date.
std::map<QString, std::vector<DrawRecord>> StoredDays(ConfigDb& db)
{
    std::map<QString, std::vector<DrawRecord>> days;
    for (auto& draw : db.recentDraws(1000000))
        days[q(draw.date)].push_back(draw);
    return days;
}

// The service's own draws of a day, serials 1..count.
void CompareWithService(const AppFixture& f, const std::vector<DrawRecord>& stored, const char* day, int count)
{
    QCOMPARE(int(stored.size()), count);
    const Date date = ParseDate(day).value();
    for (const DrawRecord& draw : stored) {
        QVERIFY(draw.serial >= 1 && draw.serial <= count);
        QCOMPARE(q(draw.period), q(MakePeriodCode(date, draw.serial)));
        QCOMPARE(q(draw.number), q(f.service->draws().draw(date, draw.serial).number));
    }
}

void SetNow(AppFixture& f, const char* appNow, const char* serviceNow)
{
    f.clock.set(QDateTime::fromString(QString::fromLatin1(appNow), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    f.service->setClockTo(*ParseDateTime(serviceNow));
}

// What the window shows when its run ends, read before it closes for good.
struct FinalView
{
    QString day;
    QString count;
    int progress = -1;
    int maximum = -1;
};

void WatchEnd(HistoryDownloadWindow* window, FinalView& view)
{
    QObject::connect(window->run(), &HistoryDownloadRun::finished, window, [window, &view] {
        view.day = Find<QLabel>(window, "dayLabel")->text();
        view.count = Find<QLabel>(window, "countLabel")->text();
        view.progress = Find<QProgressBar>(window, "progressBar")->value();
        view.maximum = Find<QProgressBar>(window, "progressBar")->maximum();
    });
}

// An award page of the site's layout with the entries of serials 1..count of the day; `broken`
// serials carry a placeholder instead of their number; a page that lacks its first draws starts
// at `first`.
QByteArray AwardPageOf(const char* day, int count, const QList<int>& broken = {}, int first = 1)
{
    const Date date = ParseDate(day).value();
    QByteArray page = "<html><body><div class=\"lottery-results\"><ul>\r\n";
    for (int serial = first; serial <= count; ++serial) {
        const QByteArray period = QByteArray::fromStdString(MakePeriodCode(date, serial));
        const QByteArray digits = broken.contains(serial) ? "- - - - -" : "1 2 3 4 5";
        page += "<li data-result=\"" + digits + "\" data-period=\"" + period + "\"><span>" + period.right(3) +
                "</span></li>\r\n";
    }
    return page + "</ul></div></body></html>";
}

std::vector<DrawRecord> WholeDay(const char* day, const char* number)
{
    std::vector<DrawRecord> rows;
    for (int serial = 1; serial <= 120; ++serial)
        rows.push_back({day, MakePeriodCode(ParseDate(day).value(), serial), number, serial});
    return rows;
}

// Points the program's results site at `site`.
void UseResultsSite(AppFixture& f, const FakeHttpServer& site)
{
    f.settings->set(SettingKeys::ResultsSite, site.url());
    f.services->planService = std::make_unique<net::PlanServiceClient>(PlanServiceConfigFrom(*f.settings));
}

// The program's clock when the lists of these tests are imported: every period in them is drawn.
const QDateTime kAfterTheLists(QDate(2026, 12, 14), QTime(12, 0));

// Two stored draws of 2019-04-17: serial 1 = 11111, serial 2 = 22222.
void StoreTwoDraws(ConfigDb& db)
{
    db.replaceDay("2019-04-17", {{"2019-04-17", "190417001", "11111", 1}, {"2019-04-17", "190417002", "22222", 2}});
}

QStringList StoredRows(ConfigDb& db)
{
    QStringList rows;
    for (const auto& row : db.drawsBetween("", ""))
        rows << q(row.period + " " + row.number);
    return rows;
}

// A list with one bad line (line 5) and one conflict (serial 2), in GB18030 with a header.
QString WriteListWithBadLineAndConflict(const QTemporaryDir& dir)
{
    const QString path = dir.filePath("list.txt");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QStringEncoder gb("GB18030");
    file.write(gb.encode(QStringLiteral("期号，开奖号码\r\n20190417-001,11111\r\n20190417-002,99999\r\n"
                                        "20190417-003,33333\r\n20190417-004,3333\r\n")));
    return path;
}

} // namespace

class TestHistoryDownloadWindow : public QObject
{
    Q_OBJECT

private slots:
    void initialState()
    {
        AppFixture f;
        auto* window = new HistoryDownloadWindow(*f.services);
        QPointer<HistoryDownloadWindow> guard(window);
        window->show();
        QCOMPARE(window->windowTitle(), QString("青岚下载历史开奖号"));
        auto* list = Find<QComboBox>(window, "periodList");
        QCOMPARE(list->count(), 12);
        QCOMPARE(list->currentText(), QString("100期"));
        QCOMPARE(list->itemText(11), QString("50000期"));
        QCOMPARE(Find<QPushButton>(window, "startButton")->text(), QString("开始下载"));
        QCOMPARE(Find<QLabel>(window, "dayLabel")->text(), QString());
        QCOMPARE(Find<QLabel>(window, "countLabel")->text(), QString("0/0"));
        QCOMPARE(Find<QProgressBar>(window, "progressBar")->value(), 0);
        window->close();
        QTRY_VERIFY(guard.isNull());
    }

    // 100 periods: yesterday's whole page and today's 40 draws so far replace what was stored of
    // those two days; other days stay.
    void downloadReplacesTheDaysRead()
    {
        AppFixture f;
        SetNow(f, "2016-12-01 12:45:00", "2016-12-01 12:45:00");
        auto& db = *f.services->configDb;
        db.replaceDay("2016-11-30", {{"2016-11-30", "161130005", "99999", 5}});
        db.replaceDay("2016-12-01", {{"2016-12-01", "161201050", "12345", 50}});
        db.replaceDay("2016-11-28", {{"2016-11-28", "161128001", "11111", 1}});

        auto* window = new HistoryDownloadWindow(*f.services);
        QPointer<HistoryDownloadWindow> guard(window);
        window->show();
        QTest::mouseClick(Find<QPushButton>(window, "startButton"), Qt::LeftButton);
        QVERIFY(window->run());
        QSignalSpy answered(window->run(), &HistoryDownloadRun::dayAnswered);
        FinalView view;
        WatchEnd(window, view);
        QVERIFY(!Find<QPushButton>(window, "startButton")->isEnabled());
        // Two pages; the bar (maximum 1) is full once the first has started.
        QCOMPARE(Find<QProgressBar>(window, "progressBar")->maximum(), 1);
        QCOMPARE(Find<QProgressBar>(window, "progressBar")->value(), 1);

        QTRY_COMPARE_WITH_TIMEOUT(f.messages.messages().size(), 1, kRunTimeoutMs);
        QCOMPARE(f.messages.last().title, QString("下载"));
        QCOMPARE(f.messages.last().text, QString("历史奖号已下载完毕。"));
        QCOMPARE(f.messages.last().icon, MessageIcon::Information);
        QTRY_VERIFY(guard.isNull());

        QCOMPARE(answered.size(), 2);
        QCOMPARE(answered[0][0].toString(), QString("2016-11-30"));
        QCOMPARE(view.day, QString("2016-12-01"));
        QCOMPARE(view.count, QString("(160/100)"));
        QCOMPARE(view.progress, 1);
        QCOMPARE(view.maximum, 1);

        const auto days = StoredDays(db);
        QCOMPARE(int(days.size()), 3);
        CompareWithService(f, days.at("2016-11-30"), "2016-11-30", 120);
        CompareWithService(f, days.at("2016-12-01"), "2016-12-01", 40);
        QCOMPARE(q(days.at("2016-11-28").front().number), QString("11111"));
        // Newest first: today's 40th draw leads the history.
        QCOMPARE(q(db.recentDraws(1).front().period), QString("161201040"));
    }

    // Today's page is not there yet (the site's day is behind ours): today's stored rows stay, and
    // yesterday's page, still without its last draws, is not stored as the whole day.
    void aDayThatCannotBeFetchedStaysAsStored()
    {
        AppFixture f;
        SetNow(f, "2016-12-02 00:30:00", "2016-12-01 23:00:00");
        auto& db = *f.services->configDb;
        db.replaceDay("2016-12-02", {{"2016-12-02", "161202001", "54321", 1}});

        auto* window = new HistoryDownloadWindow(*f.services);
        window->show();
        QTest::mouseClick(Find<QPushButton>(window, "startButton"), Qt::LeftButton);
        FinalView view;
        WatchEnd(window, view);
        QTRY_COMPARE_WITH_TIMEOUT(f.messages.messages().size(), 1, kRunTimeoutMs);
        // The day is named, with why.
        // Yesterday is over, so its page must list all of it: the site's 107 draws are not the day.
        QCOMPARE(f.messages.last().text, QString("2 天的开奖号都未保存：\n2016-12-01：页面缺少第 108–120 期，未保存\n"
                                                 "2016-12-02：未读到（服务器回复 404）"));
        QCOMPARE(f.messages.last().icon, MessageIcon::Warning);
        QCOMPARE(view.day, QString("2016-12-02"));
        QCOMPARE(view.count, QString("(107/100)"));

        const auto days = StoredDays(db);
        QVERIFY(!days.count("2016-12-01"));
        QCOMPARE(int(days.at("2016-12-02").size()), 1);
        QCOMPARE(q(days.at("2016-12-02").front().number), QString("54321"));
    }

    // Closing the window in the middle of a run stops it: every day written is whole and nothing
    // is written after the window has closed.
    void closingCancelsTheRun()
    {
        AppFixture f;
        SetNow(f, "2016-12-01 12:45:00", "2016-12-01 12:45:00");
        auto& db = *f.services->configDb;
        auto* window = new HistoryDownloadWindow(*f.services);
        QPointer<HistoryDownloadWindow> guard(window);
        window->show();
        auto* list = Find<QComboBox>(window, "periodList");
        list->setCurrentIndex(list->findText(QStringLiteral("50000期")));
        QTest::mouseClick(Find<QPushButton>(window, "startButton"), Qt::LeftButton);
        QCOMPARE(window->run()->plan().days.size(), std::size_t(418));
        QTRY_VERIFY_WITH_TIMEOUT(Find<QLabel>(window, "countLabel")->text() != QString("0/0"), kRunTimeoutMs);
        window->close();
        const auto atClose = StoredDays(db);
        QTRY_VERIFY(guard.isNull());
        QTest::qWait(1500);

        const auto days = StoredDays(db);
        QCOMPARE(days.size(), atClose.size());
        QVERIFY(!days.empty());
        QVERIFY(days.size() < 418);
        for (const auto& [day, rows] : days)
            CompareWithService(f, rows, qPrintable(day), 120);
        QVERIFY(f.messages.messages().isEmpty());
    }

    // Pages that read as less than a whole day never replace a stored day: one cut short, one with
    // a row that does not read. A whole page replaces a day that holds fewer rows.
    void onlyWholePagesReplaceStoredDays()
    {
        AppFixture f;
        SetNow(f, "2016-12-03 12:45:00", "2016-12-03 12:45:00");
        FakeHttpServer site;
        site.add({"20161130.html", 200, AwardPageOf("2016-11-30", 59)});        // cut short
        site.add({"20161201.html", 200, AwardPageOf("2016-12-01", 120, {60})}); // one row unreadable
        site.add({"20161202.html", 200, AwardPageOf("2016-12-02", 120)});       // whole
        site.add({"20161203.html", 200, AwardPageOf("2016-12-03", 40)});        // today so far
        UseResultsSite(f, site);
        auto& db = *f.services->configDb;
        for (const char* day : {"2016-11-30", "2016-12-01"})
            db.replaceDay(day, WholeDay(day, "99999"));
        db.replaceDay("2016-12-02", {{"2016-12-02", "161202005", "99999", 5}});

        auto* window = new HistoryDownloadWindow(*f.services);
        window->show();
        auto* list = Find<QComboBox>(window, "periodList");
        list->setCurrentIndex(list->findText(QStringLiteral("500期"))); // four days back and today
        QTest::mouseClick(Find<QPushButton>(window, "startButton"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(f.messages.messages().size(), 1, kRunTimeoutMs);
        // The past day cut cleanly after 059 and the page with a row that does not read are named;
        // their stored days stay whole. The site has no page of the first day.
        QCOMPARE(f.messages.last().text, QString("5 天中 2 天的开奖号已保存，3 天未保存：\n"
                                                 "2016-11-29：未读到（服务器回复 404）\n"
                                                 "2016-11-30：页面缺少第 060–120 期，未保存\n"
                                                 "2016-12-01：页面缺少第 060 期，未保存"));

        const auto days = StoredDays(db);
        QCOMPARE(int(days.at("2016-11-30").size()), 120);
        QCOMPARE(q(days.at("2016-11-30").front().number), QString("99999"));
        QCOMPARE(int(days.at("2016-12-01").size()), 120);
        QCOMPARE(q(days.at("2016-12-01").front().number), QString("99999"));
        QCOMPARE(int(days.at("2016-12-02").size()), 120);
        QCOMPARE(q(days.at("2016-12-02").front().number), QString("12345"));
        QCOMPARE(int(days.at("2016-12-03").size()), 40);
    }

    // A page of today that lists a draw still to come (041 is drawn at 12:50) is not the day's
    // results: nothing of it is stored, and the stored draws of today stay.
    void aPageAheadOfTheClockReplacesNothing()
    {
        AppFixture f;
        SetNow(f, "2016-12-03 12:45:00", "2016-12-03 12:45:00");
        FakeHttpServer site;
        site.add({"20161203.html", 200, AwardPageOf("2016-12-03", 41)});
        UseResultsSite(f, site);
        auto& db = *f.services->configDb;
        db.replaceDay("2016-12-03", {{"2016-12-03", "161203005", "99999", 5}});

        auto* window = new HistoryDownloadWindow(*f.services);
        window->show();
        QTest::mouseClick(Find<QPushButton>(window, "startButton"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(f.messages.messages().size(), 1, kRunTimeoutMs);
        const auto days = StoredDays(db);
        QCOMPARE(int(days.at("2016-12-03").size()), 1);
        QCOMPARE(q(days.at("2016-12-03").front().number), QString("99999"));
        // …and the end message names the day instead of calling the history downloaded.
        QVERIFY2(f.messages.last().text.contains("2016-12-03：页面列有尚未开奖的第 041 期，未保存"),
                 qPrintable(f.messages.last().text));
    }

    // 按日期: exactly the days asked for are replaced from the local plan service; the days around
    // them stay as stored.
    void byDateStoresExactlyTheDaysAsked()
    {
        AppFixture f;
        SetNow(f, "2016-12-10 12:45:00", "2016-12-10 12:45:00");
        auto& db = *f.services->configDb;
        for (const char* day : {"2016-11-27", "2016-11-28", "2016-11-30", "2016-12-01"})
            db.replaceDay(day, WholeDay(day, "99999"));
        auto* window = new HistoryDownloadWindow(*f.services);
        QPointer<HistoryDownloadWindow> guard(window);
        window->show();
        auto* from = Find<QDateEdit>(window, "fromDate");
        auto* to = Find<QDateEdit>(window, "toDate");
        QVERIFY(!from->isEnabled());
        QTest::mouseClick(Find<ToggleButton>(window, "byDate"), Qt::LeftButton);
        QVERIFY(from->isEnabled() && to->isEnabled());
        QVERIFY(!Find<QComboBox>(window, "periodList")->isEnabled());
        from->setDate(QDate(2016, 11, 28));
        to->setDate(QDate(2016, 11, 30));
        QTest::mouseClick(Find<QPushButton>(window, "startButton"), Qt::LeftButton);
        QVERIFY(window->run());
        QCOMPARE(window->run()->plan().days.size(), std::size_t(3));
        FinalView view;
        WatchEnd(window, view);
        QTRY_COMPARE_WITH_TIMEOUT(f.messages.messages().size(), 1, kRunTimeoutMs);
        QCOMPARE(f.messages.last().text, QString("历史奖号已下载完毕。"));
        QCOMPARE(view.count, QString("(360/360)"));
        QCOMPARE(view.progress, 3);
        QTRY_VERIFY(guard.isNull());

        const auto days = StoredDays(db);
        QCOMPARE(int(days.size()), 5);
        for (const char* day : {"2016-11-28", "2016-11-29", "2016-11-30"})
            CompareWithService(f, days.at(day), day, 120);
        for (const char* day : {"2016-11-27", "2016-12-01"})
            QCOMPARE(q(days.at(day).front().number), QString("99999"));
    }

    // A range whose one day the site serves cut short: that day is named, the others stored; a
    // range that ends before it starts asks nothing of the site.
    void byDateNamesADayServedCutShort()
    {
        AppFixture f;
        SetNow(f, "2016-12-10 12:45:00", "2016-12-10 12:45:00");
        FakeHttpServer site;
        site.add({"20161128.html", 200, AwardPageOf("2016-11-28", 120)});
        site.add({"20161129.html", 200, AwardPageOf("2016-11-29", 120, {}, 31)});
        UseResultsSite(f, site);
        auto* window = new HistoryDownloadWindow(*f.services);
        window->show();
        QTest::mouseClick(Find<ToggleButton>(window, "byDate"), Qt::LeftButton);
        Find<QDateEdit>(window, "fromDate")->setDate(QDate(2016, 11, 29));
        Find<QDateEdit>(window, "toDate")->setDate(QDate(2016, 11, 28));
        QTest::mouseClick(Find<QPushButton>(window, "startButton"), Qt::LeftButton);
        QVERIFY(!window->run());
        QCOMPARE(f.messages.last().text, QString("开始日期 2016-11-29 晚于结束日期 2016-11-28。"));

        Find<QDateEdit>(window, "fromDate")->setDate(QDate(2016, 11, 28));
        Find<QDateEdit>(window, "toDate")->setDate(QDate(2016, 11, 29));
        QTest::mouseClick(Find<QPushButton>(window, "startButton"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(f.messages.messages().size(), 2, kRunTimeoutMs);
        QCOMPARE(f.messages.last().text,
                 QString("2 天中 1 天的开奖号已保存，1 天未保存：\n2016-11-29：页面缺少第 001–030 期，未保存"));
        const auto days = StoredDays(*f.services->configDb);
        QCOMPARE(int(days.size()), 1);
        QCOMPARE(int(days.at("2016-11-28").size()), 120);
    }

    // Not one day stored (the site answers 500, one page lacks its first draws): the message says
    // so, names ten days with why and counts the rest, instead of claiming the history downloaded.
    void daysLeftOutAreNamed()
    {
        AppFixture f;
        SetNow(f, "2016-12-13 12:45:00", "2016-12-13 12:45:00");
        FakeHttpServer site;
        site.add({"20161201.html", 200, AwardPageOf("2016-12-01", 120, {}, 24)});
        site.add({".html", 500, "oops"});
        UseResultsSite(f, site);
        auto* window = new HistoryDownloadWindow(*f.services);
        window->show();
        auto* list = Find<QComboBox>(window, "periodList");
        list->setCurrentIndex(list->findText(QStringLiteral("1500期")));
        QTest::mouseClick(Find<QPushButton>(window, "startButton"), Qt::LeftButton);
        QCOMPARE(window->run()->plan().days.size(), std::size_t(13));
        QTRY_COMPARE_WITH_TIMEOUT(f.messages.messages().size(), 1, kRunTimeoutMs);
        QString expected = "13 天的开奖号都未保存：\n2016-12-01：页面缺少第 001–023 期，未保存\n";
        for (int day = 2; day <= 10; ++day)
            expected += QStringLiteral("2016-12-%1：未读到（服务器回复 500）\n").arg(day, 2, 10, QLatin1Char('0'));
        expected += "另有 3 天未保存。";
        QCOMPARE(f.messages.last().text, expected);
        QCOMPARE(f.messages.last().icon, MessageIcon::Warning);
        QVERIFY(StoredDays(*f.services->configDb).empty());
    }

    // One bad line and one conflict: the window asks about both, and with both answered yes it
    // stores what the tool stores for the same file with --skip-bad --replace, saying the same.
    // Answered no, the first question ends the import with nothing written.
    void importAsksAboutBadLinesAndConflicts_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("skip and replace") << true;
        QTest::newRow("refused") << false;
    }
    void importAsksAboutBadLinesAndConflicts()
    {
        QFETCH(bool, yes);
        AppFixture f;
        f.clock.set(kAfterTheLists);
        auto& db = *f.services->configDb;
        StoreTwoDraws(db);
        QTemporaryDir other;
        {
            ConfigDb toolDb(s(other.filePath("Config.db")));
            StoreTwoDraws(toolDb);
        }
        const QString list = WriteListWithBadLineAndConflict(other);
        FixedFileChooser chooser(list);
        auto* window = new HistoryDownloadWindow(*f.services);
        QPointer<HistoryDownloadWindow> guard(window);
        window->setFileChooser(&chooser);
        window->show();
        f.messages.setNextAnswer(yes);
        QTest::mouseClick(Find<QPushButton>(window, "importButton"), Qt::LeftButton);
        QVERIFY(!Find<QPushButton>(window, "startButton")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!f.messages.messages().isEmpty() && !f.messages.last().question, kRunTimeoutMs);

        const auto messages = f.messages.messages();
        QCOMPARE(messages.size(), yes ? 3 : 2);
        QVERIFY(messages[0].question);
        QVERIFY2(messages[0].text.contains("有 1 行有误") && messages[0].text.contains("第 5 行：开奖号不是五位数字"),
                 qPrintable(messages[0].text));
        // The first question shows the report qinglan-tool import-history --check prints.
        const auto check = RunToolWith({"import-history", list, "--check", "--data-dir", other.path()});
        QCOMPARE(check.exitCode, 1);
        QVERIFY2(messages[0].text.contains(check.out.trimmed()), qPrintable(messages[0].text + "\n--\n" + check.out));
        if (yes) {
            QVERIFY(messages[1].question);
            QVERIFY2(messages[1].text.contains("有 1 期与已存的开奖号不同") &&
                         messages[1].text.contains("20190417-002，22222，99999"),
                     qPrintable(messages[1].text));
            const auto tool = RunToolWith({"import-history", list, "--skip-bad", "--replace", "--data-dir", other.path()});
            QCOMPARE(tool.exitCode, 0);
            QCOMPARE(messages[2].text, tool.out.trimmed());
            QCOMPARE(StoredRows(db), (QStringList{"190417001 11111", "190417002 99999", "190417003 33333"}));
            ConfigDb toolDb(s(other.filePath("Config.db")), ConfigDb::ReadOnly{});
            QCOMPARE(StoredRows(toolDb), StoredRows(db));
        } else {
            QCOMPARE(messages[1].text, QStringLiteral("未导入 %1，历史奖号保持原样。").arg(list));
            QCOMPARE(StoredRows(db), (QStringList{"190417001 11111", "190417002 22222"}));
        }
        QVERIFY(Find<QPushButton>(window, "startButton")->isEnabled());
        QVERIFY(Find<QPushButton>(window, "importButton")->isEnabled());
        window->close();
        QTRY_VERIFY(guard.isNull());
    }

    // A file with nothing that can be stored says why and asks nothing; nothing is written.
    void importOfNothingAsksNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("says"); // %1: the file
        QTest::newRow("an empty file") << QByteArray() << "文件中没有找到开奖号：%1";
        QTest::newRow("every line bad") << QByteArray("20190417-004,3333\n20190417-005\n")
                                        << "文件 %1 中没有可以导入的奖号：2 行都有误。\n"
                                           "第 1 行：开奖号不是五位数字，原文：20190417-004,3333\n"
                                           "第 2 行：缺少开奖号，原文：20190417-005";
        // 041 is drawn at 12:50 by the window's clock.
        QTest::newRow("draws still to come") << QByteArray("20161203-041,12345\n")
                                             << "文件 %1 中没有可以导入的奖号：1 行都有误。\n"
                                                "第 1 行：第 161203041 期尚未开奖，原文：20161203-041,12345";
    }
    void importOfNothingAsksNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, says);
        AppFixture f;
        SetNow(f, "2016-12-03 12:45:00", "2016-12-03 12:45:00");
        auto& db = *f.services->configDb;
        StoreTwoDraws(db);
        QTemporaryDir files;
        const QString list = files.filePath("list.txt");
        {
            QFile file(list);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        FixedFileChooser chooser(list);
        auto* window = new HistoryDownloadWindow(*f.services);
        QPointer<HistoryDownloadWindow> guard(window);
        window->setFileChooser(&chooser);
        window->show();
        f.messages.setNextAnswer(true);
        QTest::mouseClick(Find<QPushButton>(window, "importButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f.messages.messages().isEmpty(), kRunTimeoutMs);
        QCOMPARE(f.messages.messages().size(), 1);
        QVERIFY(!f.messages.last().question);
        QCOMPARE(f.messages.last().text, says.arg(list));
        QCOMPARE(StoredRows(db), (QStringList{"190417001 11111", "190417002 22222"}));
        QVERIFY(Find<QPushButton>(window, "importButton")->isEnabled());
        window->close();
        QTRY_VERIFY(guard.isNull());
    }

    // A large file is read and stored off the window's thread; the window keeps answering.
    void importOfALargeFileKeepsTheWindowAnswering()
    {
        AppFixture f;
        f.clock.set(kAfterTheLists);
        QTemporaryDir files;
        std::string text = "期号,开奖号码\n";
        for (int day = 0; day < 800; ++day) {
            const Date date = AddDays(ParseDate("2018-01-01").value(), day);
            for (int serial = 1; serial <= 120; ++serial)
                text += LongPeriodText(MakePeriodCode(date, serial)) + ",12345\n";
        }
        const QString list = files.filePath("big.txt");
        {
            QFile file(list);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text.data(), qint64(text.size()));
        }
        FixedFileChooser chooser(list);
        auto* window = new HistoryDownloadWindow(*f.services);
        QPointer<HistoryDownloadWindow> guard(window);
        window->setFileChooser(&chooser);
        window->show();
        EventLoopPause pause;
        pause.start();
        QTest::mouseClick(Find<QPushButton>(window, "importButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f.messages.messages().isEmpty(), kRunTimeoutMs);
        pause.finish();
        QVERIFY2(pause.longestMs() <= kAnswerBudgetMs, qPrintable(QString::number(pause.longestMs())));
        QVERIFY2(f.messages.last().text.contains("新增 96000 期"), qPrintable(f.messages.last().text));
        QCOMPARE(f.services->configDb->storedRange().count, std::size_t(96000));
        window->close();
        QTRY_VERIFY(guard.isNull());
    }

    // Cancelled while it writes (the rows written so far are in its open transaction): the history
    // is as it was.
    void cancelledImportLeavesTheHistory()
    {
        AppFixture f;
        f.clock.set(kAfterTheLists);
        auto& db = *f.services->configDb;
        StoreTwoDraws(db);
        QTemporaryDir files;
        std::string text;
        for (int day = 0; day < 2000; ++day) {
            const Date date = AddDays(ParseDate("2018-01-01").value(), day);
            for (int serial = 1; serial <= 120; ++serial)
                text += LongPeriodText(MakePeriodCode(date, serial)) + ",12345\n";
        }
        const QString list = files.filePath("big.txt");
        {
            QFile file(list);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text.data(), qint64(text.size()));
        }
        FixedFileChooser chooser(list);
        auto* window = new HistoryDownloadWindow(*f.services);
        QPointer<HistoryDownloadWindow> guard(window);
        window->setFileChooser(&chooser);
        window->show();
        QTest::mouseClick(Find<QPushButton>(window, "importButton"), Qt::LeftButton);
        auto* cancel = Find<QPushButton>(window, "cancelImportButton");
        QVERIFY(cancel->isVisible());
        // The check is done and the write has begun.
        QTRY_COMPARE_WITH_TIMEOUT(Find<QLabel>(window, "dayLabel")->text(), QStringLiteral("正在导入…"), kRunTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(Find<QProgressBar>(window, "progressBar")->value() > 0, kRunTimeoutMs);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY2(f.messages.last().text.contains("未完成，历史奖号保持原样：已取消"), qPrintable(f.messages.last().text));
        QVERIFY(!cancel->isVisible());
        // The worker rolls back on its own; wait for it, then the history must be unchanged.
        QThreadPool::globalInstance()->waitForDone(kRunTimeoutMs);
        QCOMPARE(StoredRows(db), (QStringList{"190417001 11111", "190417002 22222"}));
        window->close();
        QTRY_VERIFY(guard.isNull());
    }

    // 导出奖号… writes what qinglan-tool export-history prints.
    void exportWritesWhatTheToolPrints()
    {
        AppFixture f;
        StoreTwoDraws(*f.services->configDb);
        QTemporaryDir files;
        const QString path = files.filePath("out.csv");
        FixedFileChooser chooser(path);
        auto* window = new HistoryDownloadWindow(*f.services);
        QPointer<HistoryDownloadWindow> guard(window);
        window->setFileChooser(&chooser);
        window->show();
        const qsizetype before = f.messages.messages().size();
        QTest::mouseClick(Find<QPushButton>(window, "exportButton"), Qt::LeftButton);
        // Written off the window's thread: the click returns with the export under way.
        QVERIFY(window->isExporting());
        QCOMPARE(f.messages.messages().size(), before);
        QVERIFY(!Find<QPushButton>(window, "importButton")->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(f.messages.messages().size(), before + 1, kRunTimeoutMs);
        QCOMPARE(f.messages.last().text, QStringLiteral("已导出 2 期到 %1。").arg(path));
        QVERIFY(Find<QPushButton>(window, "exportButton")->isEnabled());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto tool = RunToolWith({"export-history", "--data-dir", f.dir.path()});
        QCOMPARE(QString::fromUtf8(file.readAll()), tool.out);
        QCOMPARE(tool.out, QStringLiteral("period,draw\n20190417-001,11111\n20190417-002,22222\n"));
        window->close();
        QTRY_VERIFY(guard.isNull());
    }

    // A day that cannot be written stops the run there with a message naming the day; that day
    // and the days after it stay as they were, and no completion is claimed.
    void aFailedWriteStopsTheRun_data()
    {
        QTest::addColumn<QString>("pragma");
        QTest::addColumn<QString>("reason");
        QTest::newRow("disk full") << "PRAGMA max_page_count = 1" << "磁盘空间已满";
        QTest::newRow("read-only") << "PRAGMA query_only = ON" << "只读";
    }
    void aFailedWriteStopsTheRun()
    {
        QFETCH(QString, pragma);
        QFETCH(QString, reason);
        AppFixture f;
        SetNow(f, "2016-12-03 12:45:00", "2016-12-03 12:45:00");
        auto& db = *f.services->configDb;
        const QStringList runDays{"2016-12-01", "2016-12-02", "2016-12-03"};
        for (const QString& day : runDays) {
            const std::string date = s(day);
            db.replaceDay(date, {{date, MakePeriodCode(ParseDate(date).value(), 5), "99999", 5}});
        }
        // The store takes no more: a full disk (no page beyond the present ones; a day or so may
        // still fit into them) or a read-only file.
        db.db().exec(s(pragma));

        auto* window = new HistoryDownloadWindow(*f.services);
        QPointer<HistoryDownloadWindow> guard(window);
        window->show();
        auto* list = Find<QComboBox>(window, "periodList");
        list->setCurrentIndex(list->findText(QStringLiteral("300期")));
        QTest::mouseClick(Find<QPushButton>(window, "startButton"), Qt::LeftButton);
        QSignalSpy days(window->run(), &HistoryDownloadRun::dayAnswered);
        QTRY_COMPARE_WITH_TIMEOUT(f.messages.messages().size(), 1, kRunTimeoutMs);
        const auto message = f.messages.last();
        QCOMPARE(message.title, QString("错误"));
        QCOMPARE(message.icon, MessageIcon::Error);
        QVERIFY2(message.text.contains(reason), qPrintable(message.text));
        QVERIFY2(message.text.contains(f.dir.filePath("Config.db")), qPrintable(message.text));
        const QString failedDay = QRegularExpression("\\d{4}-\\d\\d-\\d\\d").match(message.text).captured();
        QVERIFY2(runDays.contains(failedDay), qPrintable(message.text));
        // The run stopped at the day it could not write; the window stays for another try.
        QCOMPARE(days.size(), runDays.indexOf(failedDay) + 1);
        QVERIFY(!guard.isNull());
        QVERIFY(Find<QPushButton>(window, "startButton")->isEnabled());
        const auto stored = StoredDays(db);
        for (qsizetype i = runDays.indexOf(failedDay); i < runDays.size(); ++i) {
            QCOMPARE(int(stored.at(runDays[i]).size()), 1);
            QCOMPARE(q(stored.at(runDays[i]).front().number), QString("99999"));
        }
        window->close();
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(f.messages.messages().size(), 1);
    }
};

QTEST_MAIN(TestHistoryDownloadWindow)
#include "TestHistoryDownloadWindow.moc"
