/*
 * Checks how the latest draw is read and followed. ParseDrawReply splits a pipe-separated reply
 * into period, number and date, and ParseTrendPage reads rows from the cpdata table once
 * EstimateNesting has bounded how deep the page goes. DrawTracker takes draws from those replies
 * and rows, moves its current period to the next serial, picks the polling interval and ignores
 * any period that IsDrawnBy says is not drawn at the given time.
 */
#include "TestSupport.h"
#include "draws/LatestDraw.h"
#include "text/HtmlDocument.h"

using namespace qinglan;

namespace {

// Parses one of the fixed date texts in these tests, each of which is a valid date.
Date Day(const char* text)
{
    return ParseDate(text).value();
}

// Parses one of the fixed date-and-time texts in these tests.
LocalTime At(const char* text)
{
    return ParseDateTime(text).value();
}

} // namespace

class TestLatestDraw : public QObject
{
    Q_OBJECT

private slots:
    void drawReplies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QString>("number");
        // A reply needs at least three pipe-separated fields and a nine-digit period; a number
        // field that is not digits still parses, with the number given as ——.
        QTest::newRow("three fields") << "161201024|80317|2016-12-01" << true << "80317";
        QTest::newRow("extra fields ignored") << "161201024|80317|2016-12-01|x|y" << true << "80317";
        QTest::newRow("no numeric result") << "161201024|---|2016-12-01" << true << "——";
        QTest::newRow("error page") << "<html>error</html>" << false << "";
        QTest::newRow("two fields") << "161201024|80317" << false << "";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("bad period") << "16120102x|80317|2016-12-01" << false << "";
    }
    void drawReplies()
    {
        QFETCH(QString, reply);
        QFETCH(bool, parsed);
        QFETCH(QString, number);
        const auto draw = ParseDrawReply(s(reply));
        QCOMPARE(draw.has_value(), parsed);
        if (draw) {
            QCOMPARE(q(draw->number), number);
            // Every parsed row uses period 161201024, whose last three digits give serial 24.
            QCOMPARE(draw->serial(), 24);
            QCOMPARE(q(draw->date), QString("2016-12-01"));
        }
    }

    void trendPage()
    {
        // Rows come from the tbody with id cpdata: the first cell gives the period, trimmed of
        // whitespace, and the third gives the number, taken from nested elements and trimmed;
        // cells past the third are ignored.
        const auto draws = ParseTrendPage(
            "<html><body><table><tbody id=\"cpdata\">"
            "<tr><td>161201023</td><td>x</td><td> 12345 </td></tr>"
            "<tr><td>\n161201024\n</td><td>x</td><td><span>80317</span></td><td>extra</td></tr>"
            "<tr><td>161201025</td><td></td><td>--</td></tr>"
            "</tbody></table></body></html>");
        QVERIFY(!draws.error);
        QCOMPARE(draws.draws.size(), std::size_t(3));
        QCOMPARE(q(draws.draws[0].number), QString("12345"));
        QCOMPARE(q(draws.draws[1].period), QString("161201024"));
        QCOMPARE(q(draws.draws[1].number), QString("80317"));
        // There is no date cell, so 2016-12-01 comes from the period's first six digits.
        QCOMPARE(q(draws.draws[1].date), QString("2016-12-01"));
        // The -- cell becomes ——.
        QCOMPARE(q(draws.draws[2].number), QString("——"));
    }

    void brokenTrendPages_data()
    {
        QTest::addColumn<QString>("html");
        // Each row is a page that fails; keptPeriods lists the rows read before the failure.
        QTest::addColumn<QStringList>("keptPeriods");
        const QString good = "<tr><td>161201022</td><td></td><td>11111</td></tr>";
        QTest::newRow("no cpdata") << "<table><tr><td>161201023</td><td></td><td>12345</td></tr></table>" << QStringList{};
        QTest::newRow("too few cells") << "<table id=cpdata><tr><td>161201023</td><td>12345</td></tr></table>" << QStringList{};
        QTest::newRow("not a period") << "<table id=cpdata><tr><td>期号</td><td></td><td>开奖号</td></tr></table>" << QStringList{};
        // The rows before a bad row are read; nothing after it.
        QTest::newRow("bad row after a good one")
            << "<table id=cpdata>" + good + "<tr><td>x</td></tr><tr><td>161201024</td><td></td><td>22222</td></tr></table>"
            << QStringList{"161201022"};
    }
    void brokenTrendPages()
    {
        QFETCH(QString, html);
        QFETCH(QStringList, keptPeriods);
        const TrendPage page = ParseTrendPage(s(html));
        // Every page here reports an error, even the one that keeps a row.
        QVERIFY(page.error);
        QStringList periods;
        for (const auto& draw : page.draws)
            periods << q(draw.period);
        QCOMPARE(periods, keptPeriods);
    }

    void nestingIsBounded_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("read");
        // 3000 unclosed elements still parse and the row is read, while 40000 are refused with no
        // rows.
        QTest::newRow("deep but plausible") << 3000 << true;
        QTest::newRow("deeper than any real page") << 40000 << false;
    }
    void nestingIsBounded()
    {
        // Unclosed elements in front of the data: read when a page could be real, refused
        // (quickly, without parsing) when it cannot.
        QFETCH(int, depth);
        QFETCH(bool, read);
        std::string html = "<html><body>";
        for (int i = 0; i < depth; ++i)
            html += i % 2 ? "<span>" : "<div class=x>";
        html += "<table id=cpdata><tr><td>161201023</td><td></td><td>12345</td></tr></table>";
        const TrendPage page = ParseTrendPage(html);
        QCOMPARE(!page.error, read);
        QCOMPARE(page.draws.size(), std::size_t(read ? 1 : 0));
    }

    void nestingEstimate_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("depth");
        // Nesting counts only closed elements: open td, tr and p, void elements and self-closed
        // tags add nothing, comments are skipped, and stray end tags do not take the count below
        // zero, so the final div gives 1.
        QTest::newRow("closed elements") << "<div><span>a</span><div>b</div></div>" << 2;
        QTest::newRow("open cells and paragraphs do not count") << "<table><tr><td>1<td>2<tr><td>3</table><p>x<p>y" << 1;
        QTest::newRow("void and self-closed elements") << "<div><br><img src=a><x/></div>" << 1;
        QTest::newRow("comments are skipped") << "<!-- <div><div><div> --><div></div>" << 1;
        QTest::newRow("stray end tags") << "</div></div><div>" << 1;
    }
    void nestingEstimate()
    {
        QFETCH(QString, html);
        QFETCH(int, depth);
        QCOMPARE(HtmlDocument::EstimateNesting(s(html), 100), depth);
    }

    void trackerAcceptsEachDrawOnce()
    {
        // A new tracker has no draw, so its timer is off.
        DrawTracker tracker(Day("2016-12-01"));
        QVERIFY(!tracker.timerEnabled());
        const ReportedDraw draw{"161201024", "80317", "2016-12-01"};
        // A new draw moves the current period to the next serial and sets polling to every 1000
        // ms.
        QCOMPARE(tracker.acceptLatest(draw, At("2016-12-01 10:40:50")), DrawTracker::ReplyEffect::NewDraw);
        QCOMPARE(q(tracker.currentPeriod()), QString("161201025"));
        QCOMPARE(tracker.intervalMs(), 1000);
        QVERIFY(tracker.timerEnabled());
        // The same draw again is a repeat: the period stays and polling slows to 3000 ms.
        QCOMPARE(tracker.acceptLatest(draw, At("2016-12-01 10:40:50")), DrawTracker::ReplyEffect::Repeat);
        QCOMPARE(tracker.intervalMs(), 3000);
        QCOMPARE(q(tracker.currentPeriod()), QString("161201025"));
        // After forgetShownDraw the same draw counts as new again and the 1000 ms interval
        // returns.
        tracker.forgetShownDraw();
        QCOMPARE(tracker.acceptLatest(draw, At("2016-12-01 10:40:50")), DrawTracker::ReplyEffect::NewDraw);
        QCOMPARE(tracker.intervalMs(), 1000);
    }

    void trackerFollowsTrendRows()
    {
        DrawTracker tracker(Day("2016-12-01"));
        // Trend rows are taken in order, and each accepted row returns true.
        QVERIFY(tracker.acceptTrendRow({"161201022", "11111", "2016-12-01"}, At("2016-12-01 02:00:00")));
        QVERIFY(tracker.acceptTrendRow({"161201023", "22222", "2016-12-01"}, At("2016-12-01 02:00:00")));
        QCOMPARE(q(tracker.lastDrawPeriod()), QString("161201023"));
        QCOMPARE(q(tracker.currentPeriod()), QString("161201024"));
        QVERIFY(!tracker.timerEnabled()); // the window enables it once the page is read
        // The latest draw of the same period is a repeat now.
        QCOMPARE(tracker.acceptLatest({"161201023", "22222", "2016-12-01"}, At("2016-12-01 02:00:00")),
                 DrawTracker::ReplyEffect::Repeat);
    }

    void tickSwitchesToFetchingInterval()
    {
        DrawTracker tracker(Day("2016-12-01"));
        tracker.acceptLatest({"161201023", "22222", "2016-12-01"}, At("2016-12-01 09:00:00"));
        // A tick at 10:00:45 while period 024 is current asks for the latest draw and sets the
        // 3000 ms interval.
        const auto tick = tracker.tick(ParseDateTime("2016-12-01 10:00:45").value());
        QVERIFY(tick.requestLatestDraw);
        QCOMPARE(tracker.intervalMs(), 3000);
    }

    // A source that reports a period whose draw time has not come: the draw is neither taken nor
    // followed, so nothing stores it and the countdown stays on the schedule.
    void periodsNotYetDrawnAreIgnored_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("a period years ahead") << "271231120" << "2026-12-14 10:40:00" << false;
        QTest::newRow("today's last but one, in the morning") << "261214119" << "2026-12-14 10:40:00" << false;
        // Serial 041 of the day counts as drawn at 12:50:00 exactly, and one second before is too
        // early.
        QTest::newRow("now's period, a second early") << "261214041" << "2026-12-14 12:49:59" << false;
        QTest::newRow("now's period, just drawn") << "261214041" << "2026-12-14 12:50:00" << true;
        QTest::newRow("a past period") << "261214023" << "2026-12-14 12:50:00" << true;
        // Serial 120 of a day counts as drawn at the midnight that ends it, not a second before.
        QTest::newRow("the 120th at the midnight ending its day") << "261213120" << "2026-12-14 00:00:00" << true;
        QTest::newRow("the 120th before that midnight") << "261213120" << "2026-12-13 23:59:59" << false;
    }
    void periodsNotYetDrawnAreIgnored()
    {
        QFETCH(QString, period);
        QFETCH(QString, now);
        QFETCH(bool, drawn);
        const LocalTime at = At(qPrintable(now));
        QCOMPARE(IsDrawnBy(s(period), at), drawn);

        // An earlier, drawn period is taken first, so a refused period still leaves a known last
        // draw.
        const ReportedDraw before{"261213100", "12345", "2026-12-13"};
        const ReportedDraw reported{s(period), "99999", PeriodDateText(s(period))};
        DrawTracker latest(DateOf(at));
        QCOMPARE(latest.acceptLatest(before, at), DrawTracker::ReplyEffect::NewDraw);
        QCOMPARE(latest.acceptLatest(reported, at),
                 drawn ? DrawTracker::ReplyEffect::NewDraw : DrawTracker::ReplyEffect::NotYetDrawn);
        // A period not drawn yet changes nothing: the last draw stays 261213100, and below, the
        // current period stays its next serial, 261213101.
        QCOMPARE(q(latest.lastDrawPeriod()), drawn ? period : QString("261213100"));

        DrawTracker trend(DateOf(at));
        QVERIFY(trend.acceptTrendRow(before, at));
        // acceptTrendRow returns false for a period not yet drawn.
        QCOMPARE(trend.acceptTrendRow(reported, at), drawn);
        QCOMPARE(q(trend.lastDrawPeriod()), drawn ? period : QString("261213100"));
        if (!drawn) {
            QCOMPARE(q(latest.currentPeriod()), QString("261213101"));
            QCOMPARE(q(trend.currentPeriod()), QString("261213101"));
        }
    }

    void serial120RebuildsTheSchedule()
    {
        DrawTracker tracker(Day("2016-12-01"));
        // Taking serial 120 moves the current period to serial 001 of the next day and builds the
        // schedule for that day.
        tracker.acceptLatest({"161201120", "22222", "2016-12-01"}, At("2016-12-02 00:00:45"));
        QCOMPARE(q(tracker.currentPeriod()), QString("161202001"));
        QCOMPARE(q(FormatDate(tracker.schedule().day())), QString("2016-12-02"));
    }
};

// QTEST_APPLESS_MAIN runs the slots without creating an application object.
QTEST_APPLESS_MAIN(TestLatestDraw)
#include "TestLatestDraw.moc"
