// The trend chart: omissions counted over the whole stored history, "——" rows, the figures under
// the rows, the shape columns, row counts and the tool's text.
#include "TestSupport.h"
#include "TrendFixture.h"
#include "draws/TrendChart.h"

using namespace qinglan;

namespace {

// Which of 万's digits each column of a position stands for in the fixture.
int FixtureWanDigit(int position, int column)
{
    // Maps a column of a given position to the 万 digit whose fixture values it must match. For
    // example, with 千 = 万 + 3, 千 shows 0 exactly when 万 is 7, and (0 + 7) % 10 = 7. For 十 = 万 × 7
    // the inverse is multiplying by 3, because 7 × 3 = 21 ends in 1.
    switch (position) {
    case 1:
        return (column + 7) % 10; // 千 = 万 + 3
    case 2:
        return (column + 5) % 10; // 百 = 万 + 5
    case 3:
        return column * 3 % 10; // 十 = 万 × 7
    case 4:
        return 9 - column; // 个 = 9 - 万
    default:
        return column;
    }
}

// Draws "12d45", oldest first, as the store reads them (newest first): the digit at 百.
std::vector<HistoryDraw> AtHundreds(const QStringList& oldestFirst)
{
    // A one-character entry becomes "12d45". Any longer entry, such as "——", is used whole as the
    // number. Each draw is inserted at the front so the result is newest first, and periods run
    // 190501001, 190501002 and so on from the oldest.
    std::vector<HistoryDraw> draws;
    int serial = 1;
    for (const auto& digit : oldestFirst) {
        const QString number = digit.size() == 1 ? "12" + digit + "45" : digit;
        draws.insert(draws.begin(),
                     {"190501" + QString::number(serial++).rightJustified(3, '0').toStdString(), s(number)});
    }
    return draws;
}

// which picks one figure per column in the order of the statistics columns: 0 appearances, 1 mean
// omission × 100 rounded, 2 largest omission, 3 longest run, anything else current omission.
QList<int> Statistic(const TrendTable& table, int position, int which)
{
    QList<int> values;
    for (int column = 0; column < table.columns; ++column) {
        const auto& figures = table.columnStatistics(position, column);
        switch (which) {
        case 0:
            values << figures.appearances;
            break;
        case 1:
            values << qRound(figures.meanOmission * 100);
            break;
        case 2:
            values << figures.largestOmission;
            break;
        case 3:
            values << figures.longestRun;
            break;
        default:
            values << figures.currentOmission;
            break;
        }
    }
    return values;
}

using Cells = QList<QList<int>>;

} // namespace

class TestTrendChart : public QObject
{
    Q_OBJECT

private slots:
    // Every position of the hand-worked history: the same omissions as 万, in its own column order.
    void fixtureOmissions_data()
    {
        QTest::addColumn<int>("position");
        for (int position = 0; position < kTrendPositions; ++position)
            QTest::newRow(kTrendPositionNames[position].data()) << position;
    }
    // Every position is built from the same fixture, so each one is checked against 万's expected
    // values through FixtureWanDigit.
    void fixtureOmissions()
    {
        QFETCH(int, position);
        const auto table = BuildTrendTable(TrendFixtureNewestFirst(), kTrendFixtureRows, TrendKind::Digit);
        QCOMPARE(table.columns, 10);
        QCOMPARE(int(table.rows.size()), kTrendFixtureRows);
        // Omissions are stored flat, one per row, position and column, so the size is rows × 5 ×
        // 10.
        QCOMPARE(table.omissions.size(), std::size_t(kTrendFixtureRows) * kTrendPositions * 10);
        for (int row = 0; row < kTrendFixtureRows; ++row) {
            // Row r of the table is stored draw r + 10, because the oldest ten stored draws are
            // history that only feeds the counts.
            const auto& [period, number] = kTrendFixtureDraws[std::size_t(row) + 10];
            QCOMPARE(q(table.rows[row].period), q(period));
            QCOMPARE(q(table.rows[row].number), q(number));
            QCOMPARE(table.rows[row].drawn, number != "——");
            int mark = -1;
            for (int column = 0; column < 10; ++column) {
                const int digit = FixtureWanDigit(position, column);
                const int expected = kTrendFixtureOmissions[std::size_t(row)][std::size_t(digit)];
                QVERIFY2(table.omission(row, position, column) == expected,
                         qPrintable(QString("row %1 column %2: %3, not %4")
                                        .arg(row)
                                        .arg(column)
                                        .arg(table.omission(row, position, column))
                                        .arg(expected)));
                // Only the column for 万's 9 counts from the oldest stored draw, and only in drawn
                // rows, where the value is not -1.
                QCOMPARE(table.countsFromOldest(row, position, column), digit == 9 && expected >= 0);
                // The drawn digit's column is the one with omission 0. The mark stays -1 for a
                // "——" row.
                if (expected == 0)
                    mark = column;
            }
            QCOMPARE(table.mark(row, position), mark);
        }
    }

    void fixtureStatistics_data()
    {
        QTest::addColumn<int>("position");
        for (int position = 0; position < kTrendPositions; ++position)
            QTest::newRow(kTrendPositionNames[position].data()) << position;
    }
    void fixtureStatistics()
    {
        QFETCH(int, position);
        const auto table = BuildTrendTable(TrendFixtureNewestFirst(), kTrendFixtureRows, TrendKind::Digit);
        const std::array<const std::array<int, 10>*, 5> expected = {
            &kTrendFixtureAppearances, &kTrendFixtureMeanHundredths, &kTrendFixtureLargest,
            &kTrendFixtureLongestRun, &kTrendFixtureCurrent};
        for (int which = 0; which < 5; ++which) {
            QList<int> values;
            for (int column = 0; column < 10; ++column)
                values << (*expected[which])[std::size_t(FixtureWanDigit(position, column))];
            QCOMPARE(Statistic(table, position, which), values);
        }
    }

    // The CSV text for kTrendFixturePosition must match the stored text exactly.
    void fixtureCsv()
    {
        const auto table = BuildTrendTable(TrendFixtureNewestFirst(), kTrendFixtureRows, TrendKind::Digit);
        QCOMPARE(q(TrendText(table, kTrendFixturePosition, true)), q(kTrendFixtureCsv));
    }

    // The text for reading: the same numbers, a count from the oldest stored draw marked "+".
    void fixtureReadableText()
    {
        const auto table = BuildTrendTable(TrendFixtureNewestFirst(), kTrendFixtureRows, TrendKind::Digit);
        const QStringList lines = q(TrendText(table, 0, false)).split('\n', Qt::SkipEmptyParts);
        // One header line, one line per shown row, and four figure lines; empty lines are skipped
        // by the split.
        QCOMPARE(lines.size(), 1 + kTrendFixtureRows + 4);
        auto words = [&](int line) { return lines[line].split(' ', Qt::SkipEmptyParts); };
        QCOMPARE(words(0), (QStringList{"期号", "开奖号", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
        QCOMPARE(words(1),
                 (QStringList{"190417011", "03509", "0", "9", "8", "7", "6", "5", "4", "1", "3", "11+"}));
        QCOMPARE(words(10), (QStringList{"190417020", "——"}));
        QCOMPARE(words(30),
                 (QStringList{"190417040", "03509", "0", "9", "7", "6", "5", "11", "4", "1", "31", "39+"}));
        QCOMPARE(words(32), (QStringList{"平均遗漏", "3.3", "5.0", "6.5", "6.5", "6.5", "6.5", "6.5", "5.0",
                                         "29.0", "29.0"}));
        // Aligned: every line with values ends in the same terminal column (CJK characters take two).
        auto displayWidth = [](const QString& line) {
            int width = 0;
            for (QChar c : line)
                width += c.unicode() >= 0x2E80 ? 2 : 1;
            return width;
        };
        for (int line = 1; line < lines.size(); ++line) {
            QString text = lines[line];
            // The trailing "+" stands outside the aligned columns, so it is removed before
            // comparing widths.
            if (text.endsWith('+'))
                text.chop(1);
            if (line != 10)
                QCOMPARE(displayWidth(text), displayWidth(lines[0]));
        }
    }

    // How many rows are shown, and what the oldest of them holds at 万 for 0, 8 and 9: the counts
    // before the rows shown carry over; a digit not yet seen counts 1 at the oldest stored draw.
    void rowCounts_data()
    {
        // The row count is clamped to between 1 and the number stored, and to at most
        // kMostTrendRows, so 0 and -3 show one row and 41 shows the 40 stored.
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("firstPeriod");
        QTest::addColumn<QList<int>>("first"); // omissions of 0, 8, 9 in the oldest row shown
        QTest::newRow("one") << 1 << 1 << "190417040" << QList<int>{0, 31, 39};
        QTest::newRow("five") << 5 << 5 << "190417036" << QList<int>{4, 27, 35};
        QTest::newRow("31 starts before 8's draw is out of sight")
            << 31 << 31 << "190417010" << QList<int>{9, 2, 10};
        QTest::newRow("all stored") << 40 << 40 << "190417001" << QList<int>{0, 1, 1};
        QTest::newRow("more than stored") << 41 << 40 << "190417001" << QList<int>{0, 1, 1};
        QTest::newRow("the most") << kMostTrendRows << 40 << "190417001" << QList<int>{0, 1, 1};
        QTest::newRow("beyond the most") << 100000 << 40 << "190417001" << QList<int>{0, 1, 1};
        QTest::newRow("zero is one") << 0 << 1 << "190417040" << QList<int>{0, 31, 39};
        QTest::newRow("negative is one") << -3 << 1 << "190417040" << QList<int>{0, 31, 39};
    }
    void rowCounts()
    {
        QFETCH(int, requested);
        QFETCH(int, shown);
        QFETCH(QString, firstPeriod);
        QFETCH(QList<int>, first);
        const auto table = BuildTrendTable(TrendFixtureNewestFirst(), requested, TrendKind::Digit);
        QCOMPARE(int(table.rows.size()), shown);
        // Rows are oldest first, so front() is the oldest shown and back() the newest stored draw,
        // 190417040.
        QCOMPARE(q(table.rows.front().period), firstPeriod);
        QCOMPARE(q(table.rows.back().period), QString("190417040"));
        QCOMPARE((QList<int>{table.omission(0, 0, 0), table.omission(0, 0, 8), table.omission(0, 0, 9)}),
                 first);
        // 9 never appears at 万 in the stored history, so its count in the oldest shown row always
        // runs from the oldest stored draw.
        QVERIFY(table.countsFromOldest(0, 0, 9));
        // Whatever is shown, the newest row counts 8 absent 31 periods, 9 since the oldest draw.
        const int newest = shown - 1;
        QCOMPARE(table.omission(newest, 0, 8), 31);
        QVERIFY(!table.countsFromOldest(newest, 0, 8));
        QCOMPARE(table.omission(newest, 0, 9), 39);
        QCOMPARE(table.columnStatistics(0, 8).currentOmission, 31);
    }

    // A longer history than the chart may show: the newest kMostTrendRows draws.
    void mostRows()
    {
        // kMostTrendRows + 2 draws cycling through 0–9 at 百, oldest first.
        QStringList digits;
        for (int i = 0; i < kMostTrendRows + 2; ++i)
            digits << QString::number(i % 10);
        const auto table = BuildTrendTable(AtHundreds(digits), 100000, TrendKind::Digit);
        QCOMPARE(int(table.rows.size()), kMostTrendRows);
        // The oldest shown draw is the third stored one, with digit 2. 0 was drawn two draws
        // earlier, still inside the stored history, so its omission is 2 and not counted from the
        // oldest.
        QCOMPARE(table.omission(0, 2, 0), 2);
        QVERIFY(!table.countsFromOldest(0, 2, 0));
    }

    // The column each digit falls in, digits 0 - 9, and the column heads.
    void columnOfDigit_data()
    {
        // Each kind maps digits to columns: 大 is column 0 for 5–9, 单 is column 0 for odd digits,
        // and the road is the digit modulo 3.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("digit") << int(TrendKind::Digit) << "0123456789"
                               << QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        QTest::newRow("大小") << int(TrendKind::BigSmall) << "1111100000" << QStringList{"大", "小"};
        QTest::newRow("单双") << int(TrendKind::OddEven) << "1010101010" << QStringList{"单", "双"};
        QTest::newRow("012路") << int(TrendKind::Road) << "0120120120" << QStringList{"0路", "1路", "2路"};
    }
    void columnOfDigit()
    {
        QFETCH(int, kind);
        QFETCH(QString, columns);
        QFETCH(QStringList, names);
        QString got;
        for (int digit = 0; digit < 10; ++digit)
            got += QString::number(TrendColumnOf(static_cast<TrendKind>(kind), digit));
        QCOMPARE(got, columns);
        QStringList heads;
        for (auto name : TrendColumnNames(static_cast<TrendKind>(kind)))
            heads << q(name);
        QCOMPARE(heads, names);
        QCOMPARE(TrendColumnCount(static_cast<TrendKind>(kind)), int(names.size()));
    }

    // The shape columns on a short history at 百: 7 3 —— 8 9 1 4, the newest six shown.
    void shapes_data()
    {
        // Six rows are shown, so the 7 is hidden history that only feeds the counts. For 大小 the
        // first shown row, 3, is 小 with 大 at 1 because of the 7. Row 8 gives 大 0 and 小 1, since
        // the "——" row counts for neither.
        QTest::addColumn<int>("kind");
        QTest::addColumn<Cells>("omissions");   // rows shown, oldest first; -1 for "——"
        QTest::addColumn<QList<int>>("oldest"); // 1 where the cell counts from the oldest draw
        QTest::addColumn<Cells>(
            "statistics"); // per column: 出现次数, 平均遗漏 × 100, 最大遗漏, 最大连出, 当前遗漏
        // 大 appears twice (8 and 9) among 5 drawn rows, so its mean is (5 − 2) / (2 + 1) = 1.00,
        // stored as 100. 小 appears 3 times, giving (5 − 3) / 4 = 0.50, stored as 50.
        QTest::newRow("大小") << int(TrendKind::BigSmall)
                              << Cells{{1, 0}, {-1, -1}, {0, 1}, {0, 2}, {1, 0}, {2, 0}} << QList<int>{0, 0}
                              << Cells{{2, 100, 2, 2, 2}, {3, 50, 2, 2, 0}};
        QTest::newRow("单双") << int(TrendKind::OddEven)
                              << Cells{{0, 2}, {-1, -1}, {1, 0}, {0, 1}, {0, 2}, {1, 0}} << QList<int>{0, 1}
                              << Cells{{3, 50, 1, 2, 1}, {2, 100, 2, 1, 0}};
        // No digit of road 2 comes before 8, so that column counts from the oldest draw: 2 in the
        // first shown row, after the 7 and the 3.
        QTest::newRow("012路") << int(TrendKind::Road)
                               << Cells{{0, 1, 2}, {-1, -1, -1}, {1, 2, 0}, {0, 3, 1}, {1, 0, 2}, {2, 0, 3}}
                               << QList<int>{0, 0, 1}
                               << Cells{{2, 100, 2, 1, 2}, {2, 100, 3, 2, 0}, {1, 200, 3, 1, 3}};
    }
    void shapes()
    {
        QFETCH(int, kind);
        QFETCH(Cells, omissions);
        QFETCH(QList<int>, oldest);
        QFETCH(Cells, statistics);
        const auto table = BuildTrendTable(AtHundreds({"7", "3", "——", "8", "9", "1", "4"}), 6,
                                           static_cast<TrendKind>(kind));
        QCOMPARE(table.columns, int(omissions.front().size()));
        QCOMPARE(int(TrendColumnNames(table.kind).size()), table.columns);
        Cells cells;
        for (int row = 0; row < int(table.rows.size()); ++row) {
            cells.append(QList<int>());
            for (int column = 0; column < table.columns; ++column)
                cells.back() << table.omission(row, 2, column);
        }
        QCOMPARE(cells, omissions);
        for (int column = 0; column < table.columns; ++column)
            QCOMPARE(int(table.countsFromOldest(0, 2, column)), oldest[column]);
        Cells figures(table.columns);
        for (int which = 0; which < 5; ++which) {
            const auto values = Statistic(table, 2, which);
            for (int column = 0; column < table.columns; ++column)
                figures[column] << values[column];
        }
        QCOMPARE(figures, statistics);
    }

    // Anything but five digits is a row without marks that counts nowhere.
    void undrawnRows_data()
    {
        // Each number fails to read as five digits, so its row is left without a mark.
        QTest::addColumn<QString>("number");
        QTest::newRow("——") << "——";
        QTest::newRow("four digits") << "1234";
        QTest::newRow("six digits") << "123456";
        QTest::newRow("a letter") << "12a45";
        QTest::newRow("empty") << "";
    }
    void undrawnRows()
    {
        QFETCH(QString, number);
        // 百 runs 5, ?, 5: the unread row neither grows the omission of 5 nor breaks its run.
        const auto table = BuildTrendTable(AtHundreds({"6", "5", number, "5"}), 3, TrendKind::Digit);
        QCOMPARE(table.mark(1, 2), -1);
        QVERIFY(!table.rows[1].drawn);
        for (int column = 0; column < 10; ++column)
            QCOMPARE(table.omission(1, 2, column), TrendTable::kNoOmission);
        QCOMPARE(table.omission(2, 2, 6), 2);
        QCOMPARE(table.omission(2, 2, 0), 3);
        const auto& five = table.columnStatistics(2, 5);
        QCOMPARE(five.appearances, 2);
        QCOMPARE(five.longestRun, 2);
        QCOMPARE(five.meanOmission, 0.0);
    }

    void allUndrawn()
    {
        // Three undrawn draws with 30 rows requested, so only the 3 stored rows are shown.
        const auto table = BuildTrendTable(AtHundreds({"——", "——", "——"}), 30, TrendKind::Digit);
        QCOMPARE(int(table.rows.size()), 3);
        for (auto omission : table.omissions)
            QCOMPARE(omission, TrendTable::kNoOmission);
        for (const auto& figures : table.statistics)
            QCOMPARE(figures, TrendColumnStatistics{});
        // Undrawn rows print empty cells. Only four figure lines are printed, because the current
        // omission is not part of the text.
        QCOMPARE(q(TrendText(table, 0, true)), QString("period,draw,0,1,2,3,4,5,6,7,8,9\n"
                                                       "190501001,——,,,,,,,,,,\n"
                                                       "190501002,——,,,,,,,,,,\n"
                                                       "190501003,——,,,,,,,,,,\n"
                                                       "出现次数,,0,0,0,0,0,0,0,0,0,0\n"
                                                       "平均遗漏,,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0\n"
                                                       "最大遗漏,,0,0,0,0,0,0,0,0,0,0\n"
                                                       "最大连出,,0,0,0,0,0,0,0,0,0,0\n"));
    }

    void emptyHistory()
    {
        // With no draws, the Road kind still has 3 columns and zeroed figures for all 5 positions,
        // and the text holds only the header and the four figure lines.
        const auto table = BuildTrendTable({}, 30, TrendKind::Road);
        QVERIFY(table.rows.empty());
        QVERIFY(table.omissions.empty());
        QCOMPARE(table.columns, 3);
        QCOMPARE(int(table.statistics.size()), kTrendPositions * 3);
        QCOMPARE(q(TrendText(table, 4, true)), QString("period,draw,0路,1路,2路\n"
                                                       "出现次数,,0,0,0\n"
                                                       "平均遗漏,,0.0,0.0,0.0\n"
                                                       "最大遗漏,,0,0,0\n"
                                                       "最大连出,,0,0,0\n"));
    }

    // 和值, 跨度 and 组态 of the three positions shown beside one position, worked by hand.
    void groupFigures_data()
    {
        // Positions 0 and 1 belong to 前三 starting at 万, and positions 2 to 4 to 后三 starting at 百.
        // 百 appears in both groups and is given to 后三.
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("sum");
        QTest::addColumn<int>("span");
        QTest::addColumn<QString>("form");
        QTest::newRow("万: 前三 123 组六") << 0 << "12345"
                                           << "前三" << 6 << 2 << "组六";
        QTest::newRow("千: 前三 555 豹子") << 1 << "55511"
                                           << "前三" << 15 << 0 << "豹子";
        QTest::newRow("百: 后三 511 组三") << 2 << "55511"
                                           << "后三" << 7 << 4 << "组三";
        QTest::newRow("十: 后三 909 组三") << 3 << "90909"
                                           << "后三" << 18 << 9 << "组三";
        QTest::newRow("个: 后三 000 豹子") << 4 << "00000"
                                           << "后三" << 0 << 0 << "豹子";
        // 组三 is found whether the pair leads (990) or stands apart (909).
        QTest::newRow("个: 后三 990 组三, the pair first") << 4 << "12990"
                                                           << "后三" << 18 << 9 << "组三";
        QTest::newRow("个: 后三 909, the pair apart") << 4 << "12909"
                                                      << "后三" << 18 << 9 << "组三";
        QTest::newRow("个: 后三 899 组三") << 4 << "12899"
                                           << "后三" << 26 << 1 << "组三";
        QTest::newRow("个: 后三 999 豹子") << 4 << "12999"
                                           << "后三" << 27 << 0 << "豹子";
        QTest::newRow("万: 前三 902 组六") << 0 << "90215"
                                           << "前三" << 11 << 9 << "组六";
        // A "——" or a number that is not five digits gives a sum and span of 0 and an empty form
        // name.
        QTest::newRow("no draw") << 2 << "——"
                                 << "后三" << 0 << 0 << "";
        QTest::newRow("four digits") << 0 << "1234"
                                     << "前三" << 0 << 0 << "";
    }
    void groupFigures()
    {
        QFETCH(int, position);
        QFETCH(QString, number);
        QFETCH(QString, group);
        QFETCH(int, sum);
        QFETCH(int, span);
        QFETCH(QString, form);
        const TrendGroup of = TrendGroupOf(position);
        QCOMPARE(q(of.name), group);
        QVERIFY(of.first <= position && position < of.first + 3);
        const auto figures = TrendGroupFiguresOf(s(number), of);
        QCOMPARE(figures.sum, sum);
        QCOMPARE(figures.span, span);
        QCOMPARE(q(TrendFormName(figures.form)), form);
    }

    // 平均遗漏 is printed to one decimal, rounded half up from its fraction (a binary double of 0.25
    // or 0.45 would round to even, or down).
    void meanText_data()
    {
        // The mean is (drawn − appearances) / (appearances + 1). For example, 4 drawn with 3
        // appearances gives 0.25, printed "0.3" rounding half up, and 28 with 19 gives 9/20 =
        // 0.45, printed "0.5".
        QTest::addColumn<int>("drawn");
        QTest::addColumn<int>("appearances");
        QTest::addColumn<QString>("text");
        QTest::newRow("one quarter") << 4 << 3 << "0.3";
        QTest::newRow("nine twentieths") << 28 << 19 << "0.5";
        QTest::newRow("one twentieth") << 20 << 19 << "0.1";
        QTest::newRow("one eighth") << 8 << 7 << "0.1";
        QTest::newRow("two thirds") << 4 << 2 << "0.7";
        QTest::newRow("a fortieth") << 40 << 39 << "0.0";
        // 59 / 2 = 29.5. A column with no appearances prints the whole drawn count, 4999.0.
        QTest::newRow("twenty-nine and a half") << 60 << 1 << "29.5";
        QTest::newRow("never came") << 4999 << 0 << "4999.0";
        QTest::newRow("nothing drawn") << 0 << 0 << "0.0";
    }
    void meanText()
    {
        QFETCH(int, drawn);
        QFETCH(int, appearances);
        QFETCH(QString, text);
        TrendColumnStatistics figures;
        figures.appearances = appearances;
        // The same formula as the rows above, so only appearances and meanOmission are set before
        // printing.
        figures.meanOmission = double(drawn - appearances) / (appearances + 1);
        QCOMPARE(q(TrendStatisticText(figures, 1)), text);
    }
};

QTEST_APPLESS_MAIN(TestTrendChart)
#include "TestTrendChart.moc"
