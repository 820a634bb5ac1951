/*
 * Checks the day's draw timetable, the countdown clock driven by it, and the period-code and
 * date-text helpers. BuildDrawSchedule gives each serial of a day its draw time. TickDrawClock
 * compares the current period's slot with the time now to choose between counting down, a fixed
 * extra wait, and asking for the latest draw. AdvancePeriod steps a period code, a yymmdd date
 * plus a three-digit serial, to the next one and reports when the day's schedule must be rebuilt.
 */
#include "TestSupport.h"
#include "draws/DrawClock.h"
#include "draws/DrawSchedule.h"
#include "draws/PeriodCode.h"

using namespace qinglan;

namespace {

// Takes only literals known to parse; value() is called without a check.
Date Day(const char* text)
{
    return ParseDate(text).value();
}

LocalTime At(const char* text)
{
    return ParseDateTime(text).value();
}

} // namespace

class TestDrawClock : public QObject
{
    Q_OBJECT

private slots:
    // Serials 1–23 run every five minutes from 00:05 (23 × 5 min = 01:55). Serials 24–96 run every
    // ten minutes from 10:00 (10:00 + 72 × 10 min = 22:00). Serials 97–119 resume five-minute
    // steps up to 23:55, and 120 lands on the next midnight. Serials outside 1–120 have no slot
    // and give empty text.
    void scheduleSlots_data()
    {
        QTest::addColumn<int>("serial");
        QTest::addColumn<QString>("slot");
        QTest::newRow("first") << 1 << "2016-12-01 00:05:00";
        QTest::newRow("second, five minutes on") << 2 << "2016-12-01 00:10:00";
        QTest::newRow("last five-minute slot of the night") << 23 << "2016-12-01 01:55:00";
        QTest::newRow("first day slot") << 24 << "2016-12-01 10:00:00";
        QTest::newRow("ten minutes on") << 25 << "2016-12-01 10:10:00";
        QTest::newRow("last ten-minute slot") << 96 << "2016-12-01 22:00:00";
        QTest::newRow("evening five minutes") << 97 << "2016-12-01 22:05:00";
        QTest::newRow("last of the day") << 119 << "2016-12-01 23:55:00";
        QTest::newRow("midnight keeps the day's serial") << 120 << "2016-12-02 00:00:00";
        QTest::newRow("below the table") << 0 << "";
        QTest::newRow("above the table") << 121 << "";
    }
    void scheduleSlots()
    {
        QFETCH(int, serial);
        QFETCH(QString, slot);
        QCOMPARE(q(BuildDrawSchedule(Day("2016-12-01")).slotText(serial)), slot);
    }

    void scheduleIsStrictlyIncreasing()
    {
        // Across a month end and a leap day the slots still advance and serial 120 is next midnight.
        for (const char* day : {"2016-02-28", "2016-02-29", "2016-12-31"}) {
            const auto schedule = BuildDrawSchedule(Day(day));
            // Starting at 2 lets each slot be compared with the one before it.
            for (int n = 2; n <= kDrawsPerDay; ++n)
                QVERIFY(*schedule.slot(n) > *schedule.slot(n - 1));
            QCOMPARE(*schedule.slot(120), StartOf(AddDays(Day(day), 1)));
        }
    }

    // The state is stored as an int so the data column needs no metatype for the enum.
    void tick_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("now");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("label");
        const auto counting = static_cast<int>(DrawClockState::Counting);
        const auto extra = static_cast<int>(DrawClockState::ExtraWait);
        const auto fetching = static_cast<int>(DrawClockState::Fetching);
        // Before the slot the label shows the period and the time left. From the slot the clock
        // waits 45 seconds more, counting down. At 45 seconds or later it switches to fetching.
        // For example, 01:59:59 to 10:00:00 gives 08:00:01.
        QTest::newRow("five minutes ahead") << "161201024" << "2016-12-01 09:55:00" << counting
                                            << "第161201024期:00:05:00";
        QTest::newRow("one second ahead") << "161201024" << "2016-12-01 09:59:59" << counting
                                          << "第161201024期:00:00:01";
        QTest::newRow("hours ahead") << "161201024" << "2016-12-01 01:59:59" << counting << "第161201024期:08:00:01";
        QTest::newRow("draw time: full extra wait") << "161201024" << "2016-12-01 10:00:00" << extra
                                                    << "开奖倒计时:00:00:45";
        QTest::newRow("last second of the wait") << "161201024" << "2016-12-01 10:00:44" << extra
                                                 << "开奖倒计时:00:00:01";
        QTest::newRow("wait over") << "161201024" << "2016-12-01 10:00:45" << fetching << "正在获取第024期开奖号...";
        QTest::newRow("long overdue") << "161201024" << "2016-12-01 13:00:00" << fetching << "正在获取第024期开奖号...";
        QTest::newRow("serial 120 counts to next midnight") << "161201120" << "2016-12-01 23:59:00" << counting
                                                            << "第161201120期:00:01:00";
        // An empty, unreadable or out-of-table period, checked here only at 10:00:00, shows the
        // same full extra wait as a valid period at its own slot.
        QTest::newRow("no period yet") << "" << "2016-12-01 10:00:00" << extra << "开奖倒计时:00:00:45";
        QTest::newRow("unreadable serial") << "1612010xx" << "2016-12-01 10:00:00" << extra << "开奖倒计时:00:00:45";
        QTest::newRow("serial outside the table") << "161201121" << "2016-12-01 10:00:00" << extra
                                                  << "开奖倒计时:00:00:45";
    }
    void tick()
    {
        QFETCH(QString, period);
        QFETCH(QString, now);
        QFETCH(int, state);
        QFETCH(QString, label);
        const auto schedule = BuildDrawSchedule(Day("2016-12-01"));
        const auto result = TickDrawClock(s(period), schedule, At(s(now).c_str()));
        QCOMPARE(static_cast<int>(result.state), state);
        QCOMPARE(q(result.label), label);
        // The fetch request is expected in exactly the rows whose state is Fetching.
        QCOMPARE(result.requestLatestDraw, state == static_cast<int>(DrawClockState::Fetching));
    }

    // Serials carry with their leading zeros kept. Only 120 rolls over, to serial 001 of the given
    // day, and asks for a rebuild. 119 becomes 120 on the drawn day even when "today" is already
    // the next date, because 120 belongs to the day before its midnight.
    void advance_data()
    {
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<QString>("today");
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("rebuild");
        QTest::newRow("carry into tens") << "161201009" << "2016-12-01" << "161201010" << false;
        QTest::newRow("carry into hundreds") << "161201099" << "2016-12-01" << "161201100" << false;
        QTest::newRow("first of day") << "161201001" << "2016-12-01" << "161201002" << false;
        QTest::newRow("120 rolls to today's first") << "161201120" << "2016-12-02" << "161202001" << true;
        QTest::newRow("120 across the year") << "161231120" << "2017-01-01" << "170101001" << true;
        QTest::newRow("119 to 120 keeps the day") << "161201119" << "2016-12-02" << "161201120" << false;
    }
    void advance()
    {
        QFETCH(QString, drawn);
        QFETCH(QString, today);
        QFETCH(QString, next);
        QFETCH(bool, rebuild);
        const auto result = AdvancePeriod(s(drawn), Day(s(today).c_str()));
        QVERIFY(result.ok());
        QCOMPARE(q(result->nextPeriod), next);
        QCOMPARE(result->rebuildSchedule, rebuild);
    }

    void advanceRejectsNonPeriods()
    {
        // The bad inputs are: empty, too short, a letter in the serial, serial 000, serial 121,
        // and one character too long.
        for (const char* bad : {"", "16120101", "1612010a1", "161201000", "161201121", "1612010011"})
            QVERIFY2(!AdvancePeriod(bad, Day("2016-12-01")).ok(), bad);
    }

    void periodCodes()
    {
        QCOMPARE(q(MakePeriodCode(Day("2016-12-01"), 24)), QString("161201024"));
        QCOMPARE(PeriodSerial("161201120").value(), 120);
        QCOMPARE(q(FormatDate(PeriodDate("161201120").value())), QString("2016-12-01"));
        QVERIFY(IsPeriodCode("161201001"));
        QVERIFY(!IsPeriodCode("161301001")); // month 13
        QVERIFY(!IsPeriodCode("160230001")); // 30 February
        QVERIFY(!PeriodSerial("1x").has_value());
    }

    void dateTexts()
    {
        const auto t = At("2016-12-01 09:05:07");
        QCOMPARE(q(FormatDateTime(t)), QString("2016-12-01 09:05:07"));
        QCOMPARE(q(FormatTimestamp14(t)), QString("20161201090507"));
        // 3 × 3600 + 62 seconds is 3 h 1 min 2 s, each field padded to two digits.
        QCOMPARE(q(FormatDuration(std::chrono::seconds{3 * 3600 + 62})), QString("03:01:02"));
        // Dates must be four-digit-year, dash-separated, zero-padded, and a real calendar day.
        for (const char* bad : {"2016-13-01", "2016-02-30", "16-12-01", "2016/12/01", "2016-12-1"})
            QVERIFY2(!ParseDate(bad).has_value(), bad);
        // Hour 24 is rejected, and so is the ISO "T" separator; only a space joins date and time.
        QVERIFY(!ParseDateTime("2016-12-01 24:00:00").has_value());
        QVERIFY(!ParseDateTime("2016-12-01T10:00:00").has_value());
    }
};

// Runs without a QApplication. The .moc include is needed for the Q_OBJECT class declared here.
QTEST_APPLESS_MAIN(TestDrawClock)
#include "TestDrawClock.moc"
