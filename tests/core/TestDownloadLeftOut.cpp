// What a history download says about the days it left out: why a page left its day as stored,
// and the message at the end of the run.
#include "TestSupport.h"
#include "draws/DownloadLeftOut.h"
#include "draws/PeriodCode.h"

#include <QTest>

using namespace qinglan;

namespace {

// Every page, period code and left-out day in these tests belongs to this one day. The literal
// must parse, because the result is dereferenced without a check.
const Date kDay = *ParseDate("2019-04-17");

// A day's page in the site's layout with the given serials; `unreadable` ones carry no number.
std::string PageWith(const QList<int>& serials, const QList<int>& unreadable = {})
{
    // Each row carries its number in data-result and its period in data-period. Its visible text
    // is period.substr(6), the three-digit serial, such as "024" out of a code like "190417024".
    std::string page = "<html><body><div class=\"lottery-results\"><ul>\r\n";
    for (const int serial : serials) {
        const std::string period = MakePeriodCode(kDay, serial);
        // Rows listed in `unreadable` keep their period but show dashes for the number, so the
        // parser finds the serial without a draw. The "a row that does not read" case expects that
        // serial to be reported as missing.
        page += std::string("<li data-result=\"") +
                (unreadable.contains(serial) ? "- - - - -" : "1 2 3 4 5") + "\" data-period=\"" + period +
                "\"><span>" + period.substr(6) + "</span></li>\r\n";
    }
    // With no serials this still produces the results block, only with an empty list, which the
    // "without periods" case relies on.
    return page + "</ul></div></body></html>";
}

// Returns an inclusive range with the given serials dropped: Serials(1, 120, {50}) yields 119
// serials, 1–49 and 51–120.
QList<int> Serials(int from, int to, const QList<int>& without = {})
{
    QList<int> serials;
    for (int serial = from; serial <= to; ++serial) {
        if (!without.contains(serial))
            serials << serial;
    }
    return serials;
}

} // namespace

class TestDownloadLeftOut : public QObject
{
    Q_OBJECT

private slots:
    // Missing serials are named as three-digit numbers. A run such as 10, 11, 12 collapses to
    // 010–012, and separate runs are joined by 、. A page with no results block, or with a block
    // but no periods, gets the short no-results reason instead.
    void reasonOfAnIncompletePage_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no results block") << QByteArray("<html><body>维护中</body></html>") << "无结果";
        QTest::newRow("results block without periods") << QByteArray::fromStdString(PageWith({})) << "无结果";
        QTest::newRow("first draws missing")
            << QByteArray::fromStdString(PageWith(Serials(24, 120))) << "页面缺少第 001–023 期，未保存";
        QTest::newRow("one gap") << QByteArray::fromStdString(PageWith(Serials(1, 120, {50})))
                                 << "页面缺少第 050 期，未保存";
        QTest::newRow("two gaps") << QByteArray::fromStdString(PageWith(Serials(1, 120, {10, 11, 12, 50})))
                                  << "页面缺少第 010–012、050 期，未保存";
        QTest::newRow("a row that does not read")
            << QByteArray::fromStdString(PageWith(Serials(1, 120), {60})) << "页面缺少第 060 期，未保存";
    }
    void reasonOfAnIncompletePage()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, reason);
        // The page is parsed for kDay and must come out incomplete. The reason here comes from the
        // parsed page alone, with no clock involved.
        const AwardPage parsed =
            ParseAwardPage(std::string_view(page.constData(), std::size_t(page.size())), kDay);
        QVERIFY(!parsed.complete());
        QCOMPARE(q(IncompletePageReason(parsed)), reason);
    }

    // A page read whole up to where it stops is the day's results only if it stops where the draws
    // have come to by now: a past day's page must list every serial.
    void whatAPageLeavesOut_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("reason"); // empty: the page replaces the day
        const auto page = [](int from, int to) {
            return QByteArray::fromStdString(PageWith(Serials(from, to)));
        };
        QTest::newRow("a past day whole") << page(1, 120) << "2019-04-18 12:00:00"
                                          << "";
        QTest::newRow("a past day that stops after 060") << page(1, 60) << "2019-04-18 12:00:00"
                                                         << "页面缺少第 061–120 期，未保存";
        QTest::newRow("a past day without its last draw") << page(1, 119) << "2019-04-20 00:00:00"
                                                          << "页面缺少第 120 期，未保存";
        // Serial 120 falls at the next midnight, so at 23:59:59 a page ending at 119 holds every
        // draw made so far and still replaces the day.
        QTest::newRow("the day's last draw at midnight, not yet listed")
            << page(1, 119) << "2019-04-17 23:59:59"
            << "";
        // At 16:05 on the day itself, 060 is the newest draw due: daytime serials run ten minutes
        // apart from 024 at 10:00, which puts 060 at 16:00 and 061 at 16:10. So a page ending at
        // 060 is whole, and one listing 061 is refused.
        QTest::newRow("today up to its latest draw") << page(1, 60) << "2019-04-17 16:05:00"
                                                     << "";
        QTest::newRow("today listing a draw still to come") << page(1, 61) << "2019-04-17 16:05:00"
                                                            << "页面列有尚未开奖的第 061 期，未保存";
        // This past day's page both lacks 007 and stops at 060, yet only 007 is named, not 061–120
        // as well.
        QTest::newRow("a gap is named before the day's end")
            << QByteArray::fromStdString(PageWith(Serials(1, 60, {7}))) << "2019-04-18 12:00:00"
            << "页面缺少第 007 期，未保存";
    }
    void whatAPageLeavesOut()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, now);
        QFETCH(QString, reason);
        const AwardPage parsed =
            ParseAwardPage(std::string_view(page.constData(), std::size_t(page.size())), kDay);
        const LocalTime at = *ParseDateTime(s(now));
        // An empty optional means nothing is left out. The next check requires replacesDay to
        // agree, so it is true exactly for the rows whose reason is empty.
        const auto leftOut = LeftOutReason(parsed, at);
        QCOMPARE(leftOut ? q(*leftOut) : QString(), reason);
        QCOMPARE(parsed.replacesDay(0, at), reason.isEmpty());
    }

    // The message names up to ten left-out days, one line each with its reason, then counts the
    // rest: 12 left out gives ten lines and "2 more". The stored count is days minus leftOut, so 3
    // − 1 = 2. When nothing is stored, a different wording is used.
    void endMessage_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("leftOut");
        QTest::addColumn<QString>("text");
        QTest::newRow("every day stored") << 3 << 0 << "历史奖号已下载完毕。";
        QTest::newRow("one left out")
            << 3 << 1 << "3 天中 2 天的开奖号已保存，1 天未保存：\n2019-04-17：无结果";
        QTest::newRow("none stored") << 2 << 2
                                     << "2 天的开奖号都未保存：\n2019-04-17：无结果\n2019-04-18：无结果";
        QTest::newRow("ten named, the rest counted")
            << 13 << 12
            << "13 天中 1 天的开奖号已保存，12 "
               "天未保存：\n2019-04-17：无结果\n2019-04-18：无结果\n2019-04-19：无结果\n"
               "2019-04-20：无结果\n2019-04-21：无结果\n2019-04-22：无结果\n2019-04-23：无结果\n2019-04-"
               "24：无结果\n"
               "2019-04-25：无结果\n2019-04-26：无结果\n另有 2 天未保存。";
    }
    void endMessage()
    {
        QFETCH(int, days);
        QFETCH(int, leftOut);
        QFETCH(QString, text);
        // Left-out days run consecutively from kDay, each with the no-results reason, so the
        // expected lines start at 2019-04-17 and go up one day at a time.
        std::vector<LeftOutDay> left;
        for (int i = 0; i < leftOut; ++i)
            left.push_back({AddDays(kDay, i), "无结果"});
        QCOMPARE(q(DownloadEndText(std::size_t(days), left)), text);
    }
};

// No QApplication is created. The .moc include is needed because the Q_OBJECT class is declared in
// this source file.
QTEST_APPLESS_MAIN(TestDownloadLeftOut)
#include "TestDownloadLeftOut.moc"
