// The days of a download by date.
#include "TestSupport.h"
#include "draws/HistoryRange.h"

#include <QTest>

using namespace qinglan;

class TestHistoryRange : public QObject
{
    Q_OBJECT

private slots:
    // Every row plans against today fixed at 2019-06-10 by the call below; both ends are included,
    // and an error row expects no days.
    void plansTheDaysAskedFor_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<QString>("error");
        QTest::newRow("one day") << "2019-04-17" << "2019-04-17" << QStringList{"2019-04-17"} << "";
        QTest::newRow("over a month's end")
            << "2019-04-29" << "2019-05-02" << QStringList{"2019-04-29", "2019-04-30", "2019-05-01", "2019-05-02"} << "";
        QTest::newRow("up to today") << "2019-06-09" << "2019-06-10" << QStringList{"2019-06-09", "2019-06-10"} << "";
        // An end before the start and an end after today are refused with messages that name both
        // dates.
        QTest::newRow("ends before it starts") << "2019-04-18" << "2019-04-17" << QStringList()
                                               << "开始日期 2019-04-18 晚于结束日期 2019-04-17。";
        QTest::newRow("ends after today") << "2019-06-09" << "2019-06-11" << QStringList()
                                          << "结束日期 2019-06-11 晚于今天 2019-06-10。";
    }
    void plansTheDaysAskedFor()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, days);
        QFETCH(QString, error);
        const auto plan = PlanHistoryRange(*ParseDate(s(from)), *ParseDate(s(to)), *ParseDate("2019-06-10"));
        if (!error.isEmpty()) {
            QVERIFY(!plan.ok());
            QCOMPARE(q(plan.error().message), error);
            return;
        }
        QVERIFY(plan.ok());
        QStringList planned;
        for (const Date day : plan->days)
            planned << q(FormatDate(day));
        QCOMPARE(planned, days);
        // The plan counts its days and 120 periods for each one, and progress at the last day's
        // index equals the day count, so the last day reports all days done.
        QCOMPARE(plan->dayCount, int(days.size()));
        QCOMPARE(plan->periods, 120 * int(days.size()));
        QCOMPARE(plan->progressAt(plan->dayCount - 1), plan->dayCount);
    }
};

QTEST_APPLESS_MAIN(TestHistoryRange)
#include "TestHistoryRange.moc"
