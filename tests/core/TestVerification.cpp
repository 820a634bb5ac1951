/*
 * Checks bet verification. VerifyBets takes a set of positions, a text of bets and a list of
 * draws, and returns either a report or an error whose message is compared with the exported
 * constants. Each draw gives a key, its digits at the chosen positions in order, and the draw is a
 * hit when any single bet contains that key. The report is read through its lines, its text and
 * its summary, while HitRateText and BetsCountLabel are checked on their own. Cancellation goes
 * through a progress callback whose false return stops the walk.
 */
#include "TestSupport.h"
#include "makers/Verification.h"

using namespace qinglan;

namespace {

// Builds one draw per number, in the given order, with periods counting down from 161201120. The
// first number gets 161201120 and the fourth gets 161201117, which is what reportText expects.
std::vector<HistoryDraw> Draws(const QStringList& numbers)
{
    std::vector<HistoryDraw> draws;
    int serial = 120;
    for (const auto& number : numbers)
        draws.push_back({"161201" + std::to_string(serial--), s(number)});
    return draws;
}

// Takes the parsed value without checking it, so this is only called with texts that parse.
PositionSet Positions(const char* text)
{
    return PositionSet::parse(text).value();
}

} // namespace

class TestVerification : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the positions, the bets and the draws, then one mark per draw: 中 for a hit, 挂
    // for a miss. With positions 45, draw 99934 gives key 34, which is found inside bet 12345,
    // while 99954 gives 54, which is not. With positions 345, the key 234 of 00234 is not found
    // across the separate bets 12 and 34.
    void hits_data()
    {
        QTest::addColumn<QString>("positions");
        QTest::addColumn<QString>("bets");
        QTest::addColumn<QStringList>("draws");
        QTest::addColumn<QString>("marks");
        QTest::newRow("百十个") << "345" << "345 678" << QStringList{"12345", "12346"} << "中挂";
        QTest::newRow("万 and 个 are not adjacent") << "15" << "15" << QStringList{"12345", "52341"} << "中挂";
        QTest::newRow("commas as separators") << "345" << "345,678" << QStringList{"00678", "00346"} << "中挂";
        QTest::newRow("line breaks as separators") << "45" << "12\r\n45" << QStringList{"00045", "00012", "00021"}
                                                   << "中中挂";
        QTest::newRow("a key matches inside a longer bet") << "45" << "12345" << QStringList{"99934", "99954"}
                                                           << "中挂";
        QTest::newRow("a key does not span two bets") << "345" << "12 34" << QStringList{"00234"} << "挂";
        QTest::newRow("no numeric result is a miss") << "345" << "345" << QStringList{"——", "12345"} << "挂中";
        QTest::newRow("one position") << "1" << "7" << QStringList{"70000", "07777"} << "中挂";
    }
    // Only the end of each report line is checked: the mark must follow the bracketed draw number,
    // and there must be exactly one line per draw.
    void hits()
    {
        QFETCH(QString, positions);
        QFETCH(QString, bets);
        QFETCH(QStringList, draws);
        QFETCH(QString, marks);
        const auto report = VerifyBets(PositionSet::parse(s(positions)).value(), s(bets), Draws(draws));
        QVERIFY(report.ok());
        const auto lines = q(report->lines).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), marks.size());
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(lines[i].endsWith(QString("] ") + marks[i]), qPrintable(lines[i]));
    }

    // With positions 345, draw 00111 gives key 111, which the bet 111 matches, and 00222 gives
    // 222, which neither bet matches, so 6 of 10 hit for 60.00%. Fifteen lines come back: ten draw
    // lines, a blank, the summary, a blank, then the two longest runs. Both longest runs are tied,
    // and each names the last row of its earlier run: 00003 for hits 1-3 and 00005 for misses 4-5.
    void reportText()
    {
        // Hits on lines 1-3 and 6-8, misses on 4-5 and 9-10.
        const QStringList numbers = {"00111", "00111", "00111", "00222", "00222",
                                     "00111", "00111", "00111", "00222", "00222"};
        const auto report = VerifyBets(Positions("345"), "  111 333 ", Draws(numbers));
        QVERIFY(report.ok());
        const QStringList lines = q(report->text()).split('\n');
        QCOMPARE(lines.size(), 15);
        QCOMPARE(lines[0], QString("00001\u3000161201120 开奖号[00111] 中"));
        QCOMPARE(lines[3], QString("00004\u3000161201117 开奖号[00222] 挂"));
        QCOMPARE(lines[9], QString("00010\u3000161201111 开奖号[00222] 挂"));
        QCOMPARE(lines[10], QString());
        QCOMPARE(lines[11], QString("共验证 10 期，其中挂 4 期，中奖率：60.00%"));
        QCOMPARE(lines[12], QString());
        QCOMPARE(lines[13], QString("最大连中：3  行号(00003)"));
        QCOMPARE(lines[14], QString("最大连挂：2  行号(00005)"));
    }

    // The bet holds every digit, so every one-position key hits. With no misses, the longest miss
    // run is 0 and its row number is left empty.
    void runWithoutMisses()
    {
        const auto report = VerifyBets(Positions("5"), "0123456789", Draws({"12345", "12346", "12347"}));
        QVERIFY(report.ok());
        QVERIFY(q(report->summary()).endsWith("最大连中：3  行号(00003)\n最大连挂：0  行号()"));
        QVERIFY(q(report->summary()).startsWith("共验证 3 期，其中挂 0 期，中奖率：100.00%"));
    }

    // Rates are percentages with two decimals, and halves round up. For example, 1 of 8 is 12.5,
    // shown as 12.50, and 1 of 20000 is 0.005, shown as 0.01.
    void hitRate_data()
    {
        QTest::addColumn<int>("hits");
        QTest::addColumn<int>("draws");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << 7 << "0.00";
        QTest::newRow("two thirds rounds up") << 2 << 3 << "66.67";
        QTest::newRow("one third rounds down") << 1 << 3 << "33.33";
        QTest::newRow("half of a hundredth rounds up") << 1 << 8 << "12.50";
        QTest::newRow("1 of 10000") << 1 << 10000 << "0.01";
        QTest::newRow("1 of 20000 rounds up") << 1 << 20000 << "0.01";
        QTest::newRow("all") << 10000 << 10000 << "100.00";
    }
    void hitRate()
    {
        QFETCH(int, hits);
        QFETCH(int, draws);
        QFETCH(QString, text);
        QCOMPARE(q(HitRateText(hits, draws)), text);
    }

    // Checks which error wins. A missing position is reported even when the bets are blank too,
    // and an empty history is refused before any rate is computed.
    void failures_data()
    {
        QTest::addColumn<QString>("positions");
        QTest::addColumn<QString>("bets");
        QTest::addColumn<int>("draws");
        QTest::addColumn<QString>("message");
        QTest::newRow("no position") << "" << "123" << 3 << q(kNoPositionMessage);
        QTest::newRow("no position comes before no bets") << "" << " " << 3 << q(kNoPositionMessage);
        QTest::newRow("no bets") << "345" << "   " << 3 << q(kNoBetsMessage);
        QTest::newRow("empty history, no division by zero") << "345" << "123" << 0 << q(kEmptyHistoryMessage);
    }
    void failures()
    {
        QFETCH(QString, positions);
        QFETCH(QString, bets);
        QFETCH(int, draws);
        QFETCH(QString, message);
        // An empty text builds an empty set directly instead of going through the parser.
        const PositionSet set = positions.isEmpty() ? PositionSet() : PositionSet::parse(s(positions)).value();
        const auto report = VerifyBets(set, s(bets), Draws(QStringList(draws, "12345")));
        QVERIFY(!report.ok());
        QCOMPARE(q(report.error().message), message);
    }

    // The callback is given how many draws are done and the total, and returning false stops the
    // walk. Here it asks to stop once 1000 draws are done.
    void stopsWhenAsked()
    {
        std::size_t calls = 0;
        std::size_t wrongTotals = 0;
        std::size_t lastDone = 0;
        const auto report = VerifyBets(Positions("345"), "123", Draws(QStringList(2000, "12345")),
                                       [&](std::size_t done, std::size_t total) {
                                           wrongTotals += total != 2000;
                                           lastDone = done;
                                           ++calls;
                                           return done < 1000;
                                       });
        QCOMPARE(wrongTotals, std::size_t(0));
        // It stopped at the first report past the point where it was asked to.
        QVERIFY(lastDone >= 1000 && lastDone < 2000);
        QVERIFY(!report.ok());
        QCOMPARE(q(report.error().message), q(kVerificationCancelled));
        // More than one call shows that progress is reported along the way, not once only.
        QVERIFY(calls > 1);
    }

    // Bets are counted as the pieces left between blanks, commas and line breaks. Empty pieces,
    // such as those from a trailing separator or a doubled blank, add nothing.
    void betsCountLabel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::newRow("empty") << "" << "待验证号码：0 注";
        QTest::newRow("blanks") << "123  456 " << "待验证号码：2 注";
        QTest::newRow("commas count as blanks") << "123,456, 789" << "待验证号码：3 注";
        QTest::newRow("line breaks count as blanks") << "123\r\n456\n" << "待验证号码：2 注";
    }
    void betsCountLabel()
    {
        QFETCH(QString, text);
        QFETCH(QString, label);
        QCOMPARE(q(BetsCountLabel(s(text))), label);
    }
};

// Runs with no Qt application object, since none of these checks waits on an event loop.
QTEST_APPLESS_MAIN(TestVerification)
#include "TestVerification.moc"
