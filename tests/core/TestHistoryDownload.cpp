/*
 * Tests the history download: how many days a period count needs, the plan of days to fetch and
 * its progress, the page path and label texts, and `ParseAwardPage`, which reads one day's draws
 * from an award page. The helpers `Li` and `Page` build pages shaped like the results site's, and
 * `Rows` flattens what was parsed for comparison. The parser's `complete()` and
 * `replacesDay(stored, now)` decide whether a fetched page may overwrite the rows already stored
 * for that day. The rows show a plain text scan for `data-period` markers inside a page that holds
 * the results block, not an HTML parse.
 */
#include "TestSupport.h"
#include "draws/HistoryDownload.h"

using namespace qinglan;

namespace {

// `value()` on the parsed date assumes these fixed literals always parse.
const Date kDay = ParseDate("2016-12-01").value();
// Every draw of kDay has been drawn by then.
const LocalTime kAfterTheDay = ParseDateTime("2016-12-02 00:00:00").value();

// One entry of the award page as the results site writes it.
std::string Li(const std::string& period, const std::string& digits)
{
    // Writes the draw's digits in `data-result` before the period marker. The visible serial is
    // the period code after its six-character date part, so "161201001" shows "001".
    return "<li data-result=\"" + digits + "\" data-period=\"" + period + "\"><span>" + period.substr(6) +
           "</span></li>\r\n";
}

std::string Page(const std::string& entries)
{
    return "<html><body><h1>重庆时时彩 2016-12-01 开奖结果</h1>\r\n<div "
           "class=\"lottery-results\">\r\n<ul>\r\n" +
           entries + "</ul>\r\n</div></body></html>";
}

// "serial:number" of every row found, joined by commas.
QString Rows(const AwardPage& page)
{
    QStringList rows;
    for (const auto& draw : page.draws) {
        // Serials are zero-padded to three digits (1 becomes "001") so the expected strings read
        // like period codes.
        rows << QString("%1:%2").arg(draw.serial(), 3, 10, QChar('0')).arg(q(draw.number));
        // A draw stamped with another day adds a "wrong day" entry, which makes the string
        // comparison fail.
        if (draw.date != "2016-12-01" || draw.period.substr(0, 6) != "161201")
            rows << "wrong day " + q(draw.period);
    }
    return rows.join(',');
}

} // namespace

class TestHistoryDownload : public QObject
{
    Q_OBJECT

private slots:
    void dayCounts_data()
    {
        QTest::addColumn<int>("periods");
        QTest::addColumn<int>("days");
        // Every row fits periods / 120 rounded to the nearest day with halves going to the even
        // count: 300 gives 2.5 → 2, 420 gives 3.5 → 4, 180 gives 1.5 → 2 and 60 gives 0.5 → 0.
        const QList<QPair<int, int>> table = {{100, 1},   {300, 2},    {500, 4},     {800, 7},
                                              {1000, 8},  {1500, 12},  {2000, 17},   {3000, 25},
                                              {5000, 42}, {10000, 83}, {20000, 167}, {50000, 417},
                                              {60, 0},    {180, 2},    {420, 4},     {181, 2}};
        for (const auto& [periods, days] : table)
            QTest::newRow(qPrintable(QString::number(periods))) << periods << days;
    }
    void dayCounts()
    {
        QFETCH(int, periods);
        QFETCH(int, days);
        QCOMPARE(HistoryDayCount(periods), days);
    }

    // A plan lists its days oldest first, ending on today, one day more than `HistoryDayCount`. So
    // 100 periods read yesterday and today, and 300 read three days; the leap-day and new-year
    // rows check the date stepping.
    void runPlans_data()
    {
        QTest::addColumn<QString>("today");
        QTest::addColumn<int>("periods");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<QList<int>>("progress");
        QTest::newRow("100: yesterday and today, full after the first")
            << "2016-12-01" << 100 << QStringList{"2016-11-30", "2016-12-01"} << QList<int>{1, 1};
        QTest::newRow("300: three pages across a leap day")
            << "2016-03-01" << 300 << QStringList{"2016-02-28", "2016-02-29", "2016-03-01"}
            << QList<int>{1, 2, 2};
        QTest::newRow("across the new year")
            << "2017-01-01" << 300 << QStringList{"2016-12-30", "2016-12-31", "2017-01-01"}
            << QList<int>{1, 2, 2};
    }
    void runPlans()
    {
        QFETCH(QString, today);
        QFETCH(int, periods);
        QFETCH(QStringList, days);
        QFETCH(QList<int>, progress);
        const auto plan = PlanHistoryRun(ParseDate(s(today)).value(), periods);
        QCOMPARE(plan.periods, periods);
        QStringList read;
        for (const Date day : plan.days)
            read << q(FormatDate(day));
        QCOMPARE(read, days);
        for (int i = 0; i < progress.size(); ++i)
            QCOMPARE(plan.progressAt(i), progress[i]);
    }

    // 1500 periods need 12 days, so 13 pages; 50000 need 417, so 418 pages. The first page is 417
    // days before 2016-12-01, across the leap day of 2016, which lands on 2015-10-11.
    void largeRunsReadOnePageMoreThanTheirDays()
    {
        QCOMPARE(PlanHistoryRun(kDay, 1500).days.size(), std::size_t(13));
        const auto plan = PlanHistoryRun(kDay, 50000);
        QCOMPARE(plan.days.size(), std::size_t(418));
        QCOMPARE(q(FormatDate(plan.days.front())), QString("2015-10-11"));
    }

    void texts()
    {
        QCOMPARE(q(AwardPagePath(kDay)), QString("/award/cqssc/20161201.html"));
        QCOMPARE(q(HistoryCountText(41, 300)), QString("(41/300)"));
        QCOMPARE(q(HistoryChoiceText(kHistoryPeriodChoices.front())), QString("100期"));
        QCOMPARE(q(HistoryChoiceText(kHistoryPeriodChoices.back())), QString("50000期"));
    }

    void awardPages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("hasResults");
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<bool>("complete"); // read whole: no gap, no unreadable row
        // Each row gives whether the results block was seen, how many periods were listed, the
        // stored draws, and whether the page was read whole.
        QTest::newRow("the site's layout")
            << q(Page(Li("161201001", "8 0 3 1 7") + Li("161201002", "1 2 3 4 5") +
                      Li("161201003", "0 0 0 0 9")))
            << true << 3 << "001:80317,002:12345,003:00009" << true;
        // Without the `lottery-results` block nothing is read, not even well-formed markers.
        QTest::newRow("no results block, markers ignored")
            << q("<p class=\"empty\">今日尚未开奖</p>" + Li("161201001", "8 0 3 1 7")) << false << 0 << ""
            << false;
        QTest::newRow("results block with no period") << q(Page("")) << true << 0 << "" << false;
        // Serials must run on from 001 without a gap: 004 after 002 is not counted, and the page
        // is not complete.
        QTest::newRow("a missing serial ends the day")
            << q(Page(Li("161201001", "8 0 3 1 7") + Li("161201002", "1 2 3 4 5") +
                      Li("161201004", "5 5 5 5 5")))
            << true << 2 << "001:80317,002:12345" << false;
        QTest::newRow("page order does not matter")
            << q(Page(Li("161201002", "1 2 3 4 5") + Li("161201001", "8 0 3 1 7"))) << true << 2
            << "001:80317,002:12345" << true;
        // A row whose digits do not read still counts toward the listed periods but stores no
        // draw, and the page is then not complete.
        QTest::newRow("placeholder counted, not stored")
            << q(Page(Li("161201001", "8 0 3 1 7") + Li("161201002", "- - - - -") +
                      Li("161201003", "1 2 3 4 5")))
            << true << 3 << "001:80317,003:12345" << false;
        // The number is taken from the text before the marker with spaces ignored. Tabs are not
        // skipped, and fewer than five digits do not read.
        QTest::newRow("digits without blanks")
            << q(Page("<li>   80317   data-period=\"161201001\">")) << true << 1 << "001:80317" << true;
        QTest::newRow("tabs are not blanks")
            << q(Page("<li>8\t0\t3\t1\t7\" data-period=\"161201001\">")) << true << 1 << "" << false;
        QTest::newRow("four digits are not a number")
            << q(Page("<li>\"8 0 3 1\" data-period=\"161201001\">")) << true << 1 << "" << false;
        QTest::newRow("first marker of a period wins")
            << q(Page(Li("161201001", "8 0 3 1 7") + Li("161201001", "1 2 3 4 5"))) << true << 1
            << "001:80317" << true;
        QTest::newRow("another day's periods are not this day's")
            << q(Page(Li("161130001", "8 0 3 1 7") + Li("161201001", "1 2 3 4 5"))) << true << 1
            << "001:12345" << true;
        // A marker whose quote is not followed directly by `>` is not a period. Serial 002 alone
        // then lists nothing, because the day must begin at 001.
        QTest::newRow("a marker needs its closing quote and bracket")
            << q(Page("<li data-result=\"8 0 3 1 7\" data-period=\"161201001\" class=\"x\">" +
                      Li("161201002", "1 2 3 4 5")))
            << true << 0 << "" << false;
        QTest::newRow("serials beyond 120 are not periods")
            << q(Page(Li("161201000", "8 0 3 1 7") + Li("161201121", "1 2 3 4 5"))) << true << 0 << ""
            << false;
        // A marker placed before the results block still counts as a listed period, but nothing
        // before it reads as a number.
        QTest::newRow("marker at the very start has no number")
            << q("data-period=\"161201001\"><div class=\"lottery-results\">" + Li("161201002", "1 2 3 4 5"))
            << true << 2 << "002:12345" << false;
        QTest::newRow("characters, not bytes, before the marker")
            << q(Page("<li>8 0 3 1 7号\"data-period=\"161201001\">")) << true << 1 << "001:80317" << true;
        // A page cut off inside or right after the last marker keeps the periods read before it
        // and is still complete.
        QTest::newRow("truncated inside a marker")
            << q("<div class=\"lottery-results\">" + Li("161201001", "8 0 3 1 7") +
                 "<li data-result=\"1 2 3 4 5\" data-period=\"1612010")
            << true << 1 << "001:80317" << true;
        QTest::newRow("truncated right after the code")
            << q("<div class=\"lottery-results\">" + Li("161201001", "8 0 3 1 7") +
                 "<li data-result=\"1 2 3 4 5\" data-period=\"161201002\"")
            << true << 1 << "001:80317" << true;
        QTest::newRow("markers nested and in comments count as text")
            << q(Page("<div><div><!-- " + Li("161201001", "8 0 3 1 7") + " --></div><table><tr><td>" +
                      Li("161201002", "1 2 3 4 5") + "</td></tr></table></div>"))
            << true << 2 << "001:80317,002:12345" << true;
        QTest::newRow("marker words run together")
            << q(Page("<li data-result=\"8 0 3 1 7\" data-period=\"data-period=\"161201001\">")) << true << 1
            << "" << false;
    }
    void awardPages()
    {
        QFETCH(QString, page);
        QFETCH(bool, hasResults);
        QFETCH(int, listed);
        QFETCH(QString, rows);
        QFETCH(bool, complete);
        // `Rows` drops the serial and digits into one string, so any extra, missing or wrongly
        // dated draw shows up in one comparison.
        const auto parsed = ParseAwardPage(s(page), kDay);
        QCOMPARE(parsed.hasResults, hasResults);
        QCOMPARE(parsed.periodsListed, listed);
        QCOMPARE(Rows(parsed), rows);
        QCOMPARE(parsed.complete(), complete);
        // While the day's draws go on, a day with nothing stored takes any complete page; once the
        // day is over, only a page of the whole day (none of these).
        QCOMPARE(parsed.replacesDay(0, *ParseDateTime("2016-12-01 12:00:00")), complete);
        QVERIFY(!parsed.replacesDay(0, kAfterTheDay));
    }

    // Whether a page replaces a stored day: a page cut short, one with a row that does not read,
    // or one that reads fewer draws than are stored, keeps what is stored.
    void dayReplacement_data()
    {
        QTest::addColumn<int>("shown");      // entries on the page, serials 1..shown
        QTest::addColumn<int>("unreadable"); // a serial whose number is a placeholder, 0 for none
        QTest::addColumn<int>("stored");     // rows stored for the day
        QTest::addColumn<bool>("replaces");
        QTest::addColumn<QString>("now"); // the program's clock; empty: after the day
        QTest::newRow("a whole day over a whole day") << 120 << 0 << 120 << true << QString();
        QTest::newRow("a whole day over a part") << 120 << 0 << 59 << true << QString();
        QTest::newRow("cut short over a whole day") << 59 << 0 << 120 << false << QString();
        QTest::newRow("a past day cut short over nothing") << 59 << 0 << 0 << false << QString();
        QTest::newRow("today so far over the same") << 40 << 0 << 40 << true << "2016-12-01 13:00:00";
        QTest::newRow("today behind what is stored") << 40 << 0 << 41 << false << "2016-12-01 13:00:00";
        QTest::newRow("an unreadable row over a whole day") << 120 << 60 << 120 << false << QString();
        QTest::newRow("an unreadable row over nothing") << 120 << 60 << 0 << false << QString();
        QTest::newRow("the last row unreadable") << 120 << 120 << 0 << false << QString();
        // Serial 040 is drawn at 12:40:00: a page of today that lists it earlier is ahead of the draws.
        QTest::newRow("today ahead of the clock") << 40 << 0 << 0 << false << "2016-12-01 12:39:59";
        QTest::newRow("today up to the clock") << 40 << 0 << 0 << true << "2016-12-01 12:40:00";
        QTest::newRow("a whole day before its end") << 120 << 0 << 0 << false << "2016-12-01 23:59:59";
    }

    // Builds a page of serials 1..shown, with one placeholder row if asked. It checks that every
    // entry was listed before asking whether the page replaces the stored rows at the given time.
    void dayReplacement()
    {
        QFETCH(int, shown);
        QFETCH(int, unreadable);
        QFETCH(int, stored);
        QFETCH(bool, replaces);
        QFETCH(QString, now);
        std::string entries;
        for (int serial = 1; serial <= shown; ++serial)
            entries += Li(MakePeriodCode(kDay, serial), serial == unreadable ? "- - - - -" : "1 2 3 4 5");
        const auto page = ParseAwardPage(Page(entries), kDay);
        QCOMPARE(page.periodsListed, shown);
        // An empty `now` means the day is over. Midday rows show that while the day runs, a page
        // may be partial as long as it is not behind what is stored or ahead of the clock.
        const LocalTime at = now.isEmpty() ? kAfterTheDay : ParseDateTime(s(now)).value();
        QCOMPARE(page.replacesDay(std::size_t(stored), at), replaces);
    }

    // A whole day, deeply nested and padded to megabytes, is still read in one pass.
    void hugeAndDeepPages()
    {
        // Each entry is preceded by 2000 `<` and 2000 spaces, so the parser meets long runs of
        // unclosed tags between markers.
        std::string entries;
        for (int serial = 1; serial <= 120; ++serial) {
            entries += std::string(2000, '<') + std::string(2000, ' ');
            entries += Li(MakePeriodCode(kDay, serial), "1 2 3 4 5");
        }
        std::string page = std::string(5000, 'x');
        for (int depth = 0; depth < 20000; ++depth)
            page += "<div>";
        page += Page(entries);
        // The page ends with 100000 markers that have no closing quote. None of them may add a
        // period, so exactly the 120 real draws remain, the last being 161201120.
        for (int copy = 0; copy < 100000; ++copy)
            page += "data-period=\"";
        const auto parsed = ParseAwardPage(page, kDay);
        QCOMPARE(parsed.periodsListed, 120);
        QCOMPARE(parsed.draws.size(), std::size_t(120));
        QCOMPARE(q(parsed.draws.back().period), QString("161201120"));
    }
};

QTEST_APPLESS_MAIN(TestHistoryDownload)
#include "TestHistoryDownload.moc"
