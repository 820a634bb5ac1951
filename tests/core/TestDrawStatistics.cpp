/*
 * Checks BuildStatisticsRows, which turns a newest-first list of draws into one row per draw. Each
 * row holds the picked positions' sub-number, shape, sum, span, road, big/small text, uniform
 * flags and per-digit omission counts. Omissions are counted over a window of rows that starts at
 * the row itself and runs into older ones, taken from either the whole draw or only the picked
 * digits. SummariseOmissions then reduces the rows to current and largest counts per digit.
 * Settings chooses the positions, the window length and the omission source.
 */
#include "TestSupport.h"
#include "draws/DrawStatistics.h"

using namespace qinglan;

namespace {

// Periods count down from 161201120, so the first number given is the newest draw, matching the
// order the rows come out in.
std::vector<HistoryDraw> Draws(const QStringList& numbers)
{
    std::vector<HistoryDraw> draws;
    int serial = 120;
    for (const auto& number : numbers)
        draws.push_back({"161201" + std::to_string(serial--), s(number)});
    return draws;
}

// An empty positions string keeps the default set. Positions are 1-based from the left: "345" of
// 80317 picks 3, 1, 7.
StatisticsSettings Settings(const char* positions, int window = 10, OmissionSource source = OmissionSource::DrawNumber)
{
    StatisticsSettings settings;
    if (*positions)
        settings.positions = PositionSet::parse(positions).value();
    settings.omissionWindow = window;
    settings.source = source;
    return settings;
}

// Joins the ten per-digit counts with spaces, digit 0 first. Rows lacking a full window give an
// empty string, which the data tables use for "no counts".
QString OmissionText(const StatisticsRow& row)
{
    if (!row.hasOmissions)
        return {};
    QString text;
    for (int count : row.omissions)
        text += QString::number(count) + ' ';
    return text.trimmed();
}

} // namespace

class TestDrawStatistics : public QObject
{
    Q_OBJECT

private slots:
    // Worked example: 317 has sum 3 + 1 + 7 = 11, span 7 − 1 = 6, and road from each digit mod 3,
    // giving "011". It is small, small, big with 5–9 counted as big. Its uniform flags are 0, 1, 0
    // because only odd-even is all one class. Single-position, no-position and all-alike picks
    // produce no shape text.
    void analysis_data()
    {
        QTest::addColumn<QString>("positions");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("span");
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("bigSmall");
        QTest::addColumn<QString>("uniform"); // big-small, odd-even, edge-middle: 1 when all one class
        QTest::newRow("百十个 of 80317") << "345" << "80317" << "317" << "组六" << "11" << "6" << "011" << "小小大" << "010";
        QTest::newRow("十个 pair") << "45" << "12355" << "55" << "对子" << "10" << "0" << "22" << "大大" << "111";
        QTest::newRow("十个 no pair") << "45" << "12356" << "56" << "" << "11" << "1" << "20" << "大大" << "101";
        QTest::newRow("single position has no shape") << "5" << "12355" << "5" << "" << "5" << "0" << "2" << "大" << "000";
        QTest::newRow("no position") << "" << "12355" << "" << "" << "0" << "0" << "" << "" << "000";
        QTest::newRow("four positions") << "2345" << "11122" << "1122" << "组 6" << "6" << "1" << "1122" << "小小小小" << "100";
        QTest::newRow("five positions") << "12345" << "11112" << "11112" << "组  5" << "6" << "1" << "11112" << "小小小小小" << "100";
        QTest::newRow("five of a kind") << "12345" << "11111" << "11111" << "" << "5" << "0" << "11111" << "小小小小小" << "111";
        QTest::newRow("leopard") << "345" << "00999" << "999" << "豹子" << "27" << "0" << "000" << "大大大" << "111";
    }
    void analysis()
    {
        QFETCH(QString, positions);
        QFETCH(QString, number);
        QFETCH(QString, sub);
        QFETCH(QString, shape);
        QFETCH(QString, sum);
        QFETCH(QString, span);
        QFETCH(QString, road);
        QFETCH(QString, bigSmall);
        QFETCH(QString, uniform);
        // With a single draw the only row is the newest period, 161201120.
        const auto rows = BuildStatisticsRows(Draws({number}), Settings(s(positions).c_str()));
        QCOMPARE(rows.size(), std::size_t(1));
        const auto& row = rows[0];
        QCOMPARE(q(row.period), QString("161201120"));
        QVERIFY(row.analysed);
        QCOMPARE(q(row.subNumber), sub);
        QCOMPARE(q(row.shape), shape);
        QCOMPARE(q(row.sum), sum);
        QCOMPARE(q(row.span), span);
        QCOMPARE(q(row.road), road);
        QCOMPARE(q(row.bigSmall), bigSmall);
        QCOMPARE(QString("%1%2%3").arg(int(row.bigSmallUniform)).arg(int(row.oddEvenUniform)).arg(int(row.edgeMiddleUniform)),
                 uniform);
    }

    void missingResult()
    {
        // The dash row cannot be analysed but keeps its text. With a window of 1, each row's
        // counts look at that row alone.
        const auto rows = BuildStatisticsRows(Draws({"——", "12345"}), Settings("345", 1));
        QVERIFY(!rows[0].analysed);
        QCOMPARE(q(rows[0].number), QString("——"));
        QVERIFY(rows[0].subNumber.empty() && rows[0].shape.empty() && rows[0].sum.empty() && rows[0].bigSmall.empty());
        // A dash row holds no digit: every digit is absent from its one-row window.
        QCOMPARE(OmissionText(rows[0]), QString("1 1 1 1 1 1 1 1 1 1"));
        // 12345 read whole holds 1–5, so those digits count 0 and 0, 6, 7, 8, 9 count 1.
        QCOMPARE(OmissionText(rows[1]), QString("1 0 0 0 0 0 1 1 1 1"));
    }

    // An omission count is how many of the newest rows in the window go by before the digit
    // appears, capped at the window. Take row 0 with window 3 (80317, 12345, 99999): 2 is missing
    // only from 80317, so it counts 1; 9 first shows in the third row, so 2; 6 never shows, so 3.
    // Picking digits 345 turns those rows into 317, 345, 999. Only rows with a full window of rows
    // at or below them get counts, so 4 rows with window 3 leave the last two empty.
    void omissions_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("source");
        QTest::addColumn<QStringList>("expected"); // one per row, newest first
        // Newest first: 80317, 12345, 99999, 00000.
        QTest::newRow("whole draw, window 3") << 3 << int(OmissionSource::DrawNumber)
                                              << QStringList{"0 0 1 0 1 1 3 0 0 2", "2 0 0 0 0 0 3 3 3 1", "", ""};
        QTest::newRow("picked digits, window 3") << 3 << int(OmissionSource::SubNumber)
                                                 << QStringList{"3 0 3 0 1 1 3 0 3 2", "2 3 3 0 0 0 3 3 3 1", "", ""};
        QTest::newRow("window 1") << 1 << int(OmissionSource::DrawNumber)
                                  << QStringList{"0 0 1 0 1 1 1 0 0 1", "1 0 0 0 0 0 1 1 1 1", "1 1 1 1 1 1 1 1 1 0",
                                                 "0 1 1 1 1 1 1 1 1 1"};
        QTest::newRow("window longer than the rows") << 5 << int(OmissionSource::DrawNumber)
                                                     << QStringList{"", "", "", ""};
    }
    void omissions()
    {
        QFETCH(int, window);
        QFETCH(int, source);
        QFETCH(QStringList, expected);
        const auto rows = BuildStatisticsRows(Draws({"80317", "12345", "99999", "00000"}),
                                              Settings("345", window, static_cast<OmissionSource>(source)));
        QStringList actual;
        for (const auto& row : rows)
            actual << OmissionText(row);
        QCOMPARE(actual, expected);
    }

    void hundredRowsWindowTen()
    {
        QStringList numbers;
        for (int i = 0; i < 100; ++i)
            numbers << QString("%1").arg(i * 7919 % 100000, 5, 10, QChar('0'));
        const auto rows = BuildStatisticsRows(Draws(numbers), Settings("345"));
        QCOMPARE(rows.size(), std::size_t(100));
        // Row 90 plus nine older rows fills the window of 10 exactly at row 99; row 91 has only
        // nine rows left.
        QVERIFY(rows[90].hasOmissions);
        QVERIFY(!rows[91].hasOmissions);
        QVERIFY(!rows[99].hasOmissions);
    }

    void summary()
    {
        const auto rows = BuildStatisticsRows(Draws({"80317", "12345", "99999", "00000"}), Settings("345", 1));
        // With a window of 1, current here equals the newest row's counts. largest takes each
        // digit's maximum over rows with counts, so every digit reaches 1 in some row.
        const auto summary = SummariseOmissions(rows);
        QVERIFY(summary.available);
        QCOMPARE(summary.current, (std::array<int, 10>{0, 0, 1, 0, 1, 1, 1, 0, 0, 1}));
        QCOMPARE(summary.largest, (std::array<int, 10>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
        // Nothing is available when no row has a full window, whether there is one draw for a
        // window of 2 or no rows at all.
        QVERIFY(!SummariseOmissions(BuildStatisticsRows(Draws({"80317"}), Settings("345", 2))).available);
        QVERIFY(!SummariseOmissions({}).available);
    }
};

QTEST_APPLESS_MAIN(TestDrawStatistics)
#include "TestDrawStatistics.moc"
