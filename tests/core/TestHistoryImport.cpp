// Reading the draw lists players keep: every period and number form, headers, extra columns,
// encodings, line ends, duplicates and bad lines.
#include "AllocationCount.h"
#include "TestSupport.h"
#include "draws/HistoryImport.h"

#include <QStringDecoder>
#include <QTest>

using namespace qinglan;

namespace {

// The program's clock in these tests: serial 024 of this day is drawn at 10:00, 025 at 10:10.
const LocalTime kNow = *ParseDateTime("2026-12-14 10:05:00");

// Every read here uses the fixed clock kNow, so any period whose draw time falls after it is
// reported as not drawn yet instead of being kept.
Result<HistoryFile> Read(const QByteArray& file)
{
    // QByteArray sizes are signed, hence the cast; the view spans exactly the array's own bytes,
    // so the reader never depends on a terminating zero.
    return ReadHistoryFile(std::string_view(file.constData(), static_cast<std::size_t>(file.size())), kNow);
}

// Turns test text into GB18030 bytes so rows can give the reader a file that is not UTF-8; each
// call starts a fresh encoder, so no state carries from one file to the next.
QByteArray Gb18030(const QString& text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

// Renders each kept draw as its long period and number joined by a comma, for example
// 20190417-024,23064, in the order the reader stored them, which the unordered-input row shows to
// be oldest first.
QStringList Draws(const HistoryFile& file)
{
    QStringList draws;
    for (const auto& draw : file.draws)
        draws << q(draw.longPeriod() + "," + draw.numberText());
    return draws;
}

// Lists only the named bad lines, which the reader caps at kBadLinesNamed; the full count is in
// badLineCount.
QStringList BadLines(const HistoryFile& file)
{
    QStringList lines;
    for (const auto& bad : file.firstBadLines)
        lines << q(bad.text());
    return lines;
}

// One good line followed by count copies of a line whose number has four digits, so the reader
// keeps one draw and counts exactly count bad lines; with 25, five are left beyond the twenty
// named.
QByteArray ManyBadLines(int count)
{
    QByteArray text = "20190417-001,12345\n";
    for (int i = 0; i < count; ++i)
        text += "20190417-002,1234\n";
    return text;
}

} // namespace

class TestHistoryImport : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the file bytes, the draws expected in stored order, the duplicate count, the
    // named bad lines and the total bad count; an empty badLines list means the names are not
    // compared.
    void readsDrawLists_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("draws");
        QTest::addColumn<int>("duplicates");
        QTest::addColumn<QStringList>("badLines");
        QTest::addColumn<int>("badCount");

        // Shared result of every row that writes period 024 of 2019-04-17 with number 23064 in
        // some other form.
        const QStringList one{"20190417-024,23064"};
        QTest::newRow("period yyyyMMdd-NNN")
            << QByteArray("20190417-024 23064\n") << one << 0 << QStringList() << 0;
        QTest::newRow("period yyyyMMddNNN")
            << QByteArray("20190417024 23064\n") << one << 0 << QStringList() << 0;
        // The nine-digit form carries a two-digit year, read as 2019 here.
        QTest::newRow("period yyMMddNNN")
            << QByteArray("190417024 23064\n") << one << 0 << QStringList() << 0;
        QTest::newRow("period yyyy-MM-dd NNN")
            << QByteArray("2019-04-17 024 23064\n") << one << 0 << QStringList() << 0;
        // There is no line end after the last line, and it is still read.
        QTest::newRow("number with commas")
            << QByteArray("20190417-024,2,3,0,6,4") << one << 0 << QStringList() << 0;
        QTest::newRow("number with blanks")
            << QByteArray("20190417-024\t2 3 0 6 4") << one << 0 << QStringList() << 0;
        QTest::newRow("number with dashes")
            << QByteArray("20190417-024;2-3-0-6-4") << one << 0 << QStringList() << 0;
        QTest::newRow("number with bars")
            << QByteArray("20190417-024 2|3|0|6|4") << one << 0 << QStringList() << 0;
        // The header line is skipped without counting as bad. On the second record a date and time
        // stand before the blank-separated number and a sum follows it, yet only the five digits
        // 12345 are taken.
        QTest::newRow("header and extra columns")
            << QByteArray("期号,开奖号码,和值,时间\n20190417-024,23064,15,00:10:00\n20190417-025,2019-04-17 "
                          "00:20,1 2 3 4 5,15\n")
            << QStringList{"20190417-024,23064", "20190417-025,12345"} << 0 << QStringList() << 0;
        // The byte-order mark, the CRLF ends and the trailing empty line give neither draws nor
        // bad lines.
        QTest::newRow("BOM and CRLF") << QByteArray("\xEF\xBB\xBF期号;开奖号\r\n20190417-024;23064\r\n\r\n")
                                      << one << 0 << QStringList() << 0;
        // The header here uses a full-width comma, and the bytes are GB18030, which the reader
        // must recognise without being told.
        QTest::newRow("GB18030") << Gb18030(QStringLiteral("期号，开奖号码\r\n2019-04-17 024,23064\r\n"))
                                 << one << 0 << QStringList() << 0;
        QTest::newRow("quoted fields") << QByteArray("\"期号\",\"开奖号\"\n\"20190417-024\",\"23064\"\n")
                                       << one << 0 << QStringList() << 0;
        // The ="..." form that spreadsheets export around text cells.
        QTest::newRow("spreadsheet formulas")
            << QByteArray("=\"20190417-024\",=\"23064\"\n") << one << 0 << QStringList() << 0;
        QTest::newRow("a quoted number with commas")
            << QByteArray("20190417-024,\"2,3,0,6,4\"\n") << one << 0 << QStringList() << 0;
        // A row number, a date and a time stand before the period, and none of them is taken as
        // the draw.
        QTest::newRow("row number, date and time before the period")
            << QByteArray("序号,日期,时间,期号,开奖号\n1,2019-04-17,01:55:00,20190417-024,23064\n") << one
            << 0 << QStringList() << 0;
        // The row number 10000 has five digits like a draw, but the first line puts the number
        // after the period, so 23064 is taken on the second line too.
        QTest::newRow("row numbers of five digits, the number after the period as on the other lines")
            << QByteArray("9999\t20190417-023\t11111\n10000\t20190417-024\t23064\n")
            << QStringList{"20190417-023,11111", "20190417-024,23064"} << 0 << QStringList() << 0;
        QTest::newRow("a row number of five digits is not the draw of a line whose draw lost its zero")
            << QByteArray("序号,日期,时间,期号,开奖号\n9998,2019-04-17,00:15,20190417-003,11111\n"
                          "9999,2019-04-17,00:20,20190417-004,12345\n10003,2019-04-17,00:25,20190417-005,2306\n"
                          "10004,2019-04-17,00:30,20190417-006,23064\n")
            << QStringList{"20190417-003,11111", "20190417-004,12345", "20190417-006,23064"} << 0
            << QStringList{"第 4 行：开奖号不是五位数字（可能是表格软件去掉了开头的 0），原文：10003,2019-04-17,"
                           "00:25,20190417-005,2306"}
            << 1;
        // Once earlier lines put the number before the period, a line with the number after it is
        // reported as missing its number rather than read the other way.
        QTest::newRow("a number after the period where the file has it before")
            << QByteArray("23064 20190417-024\n12345 20190417-025\n20190417-026 54321\n")
            << QStringList{"20190417-024,23064", "20190417-025,12345"} << 0
            << QStringList{"第 3 行：缺少开奖号，原文：20190417-026 54321"} << 1;
        // With a single line there is no layout to follow, and a number before the period is
        // accepted.
        QTest::newRow("the number before the period")
            << QByteArray("23064 20190417-024\n") << one << 0 << QStringList() << 0;
        QTest::newRow("period with 期")
            << QByteArray("20190417024期 23064\n") << one << 0 << QStringList() << 0;
        QTest::newRow("period with 第 and 期")
            << QByteArray("第20190417024期，23064\n") << one << 0 << QStringList() << 0;
        QTest::newRow("period yyyy/MM/dd NNN")
            << QByteArray("2019/04/17 024 23064\n") << one << 0 << QStringList() << 0;
        // A JSON object whose data array holds records with expect and opencode; other fields such
        // as opentime are ignored.
        QTest::newRow("JSON reply")
            << QByteArray("{\"data\":[{\"expect\":\"20190417024\",\"opencode\":\"2,3,0,6,4\","
                          "\"opentime\":\"2019-04-17 01:57:46\"}]}")
            << one << 0 << QStringList() << 0;
        // A top-level JSON array using openCode, with one expect given as a JSON number; bad JSON
        // records are named by their place among the records, with expect and openCode as their
        // text.
        QTest::newRow("JSON array, openCode")
            << QByteArray(
                   " [{\"expect\":\"20190417024\",\"openCode\":\"2,3,0,6,4\"},{\"expect\":20190417025,"
                   "\"openCode\":\"1,2,3,4,5\"},{\"expect\":\"20190417026\",\"openCode\":\"1,2,3,4\"}]")
            << QStringList{"20190417-024,23064", "20190417-025,12345"} << 0
            << QStringList{"第 3 条：开奖号不是五位数字（可能是表格软件去掉了开头的 0），原文：20190417026 "
                           "1,2,3,4"}
            << 1;
        // With kNow at 10:05 on 2026-12-14, serial 024 (10:00) is drawn and 025 (10:10) is not,
        // and the 2099 period is far ahead; the messages name periods in their short nine-digit
        // form.
        QTest::newRow("periods not drawn yet")
            << QByteArray("20261214-024,23064\n20261214-025,12345\n2099-12-31 001 12345\n")
            << QStringList{"20261214-024,23064"} << 0
            << QStringList{"第 2 行：第 261214025 期尚未开奖，原文：20261214-025,12345",
                           "第 3 行：第 991231001 期尚未开奖，原文：2099-12-31 001 12345"}
            << 2;
        // Two five-digit numbers after the period make the whole line bad, and the reader goes on
        // to the next line.
        QTest::newRow("two numbers on a line are never a guess")
            << QByteArray("20190417-043 23064 12345\n20190417-044,12345\n")
            << QStringList{"20190417-044,12345"} << 0
            << QStringList{"第 1 行：一行有两个开奖号，原文：20190417-043 23064 12345"} << 1;
        QTest::newRow("a number on each side and nothing to tell which")
            << QByteArray("12345,20190417-043,23064\n") << QStringList() << 0
            << QStringList{"第 1 行：一行有两个开奖号，原文：12345,20190417-043,23064"} << 1;
        QTest::newRow("two periods on a line")
            << QByteArray("20190417-043,20190417-044,23064\n") << QStringList() << 0
            << QStringList{"第 1 行：一行有两个期号，原文：20190417-043,20190417-044,23064"} << 1;
        // The line is 83 characters long; the message keeps its first 60 (13 for the period and
        // blank, then 47 x) and adds an ellipsis.
        QTest::newRow("a long bad line is cut")
            << QByteArray("20190417-043 " + QByteArray(70, 'x') + "\n") << QStringList() << 0
            << QStringList{"第 1 行：开奖号不是五位数字，原文：20190417-043 " + QString(47, 'x') + "…"} << 1;
        // Draws are stored oldest first whatever the file order, a day with only some serials is
        // neither filled in nor flagged, and 00000 is a valid number.
        QTest::newRow("any order, a short day kept as it is")
            << QByteArray("20190418-001,11111\n20190417-120,99999\n20190417-003,00000\n")
            << QStringList{"20190417-003,00000", "20190417-120,99999", "20190418-001,11111"} << 0
            << QStringList() << 0;
        // The same draw in long and short forms, once with blanks, is stored once; the two repeats
        // count as duplicates, not as bad lines.
        QTest::newRow("duplicates count once")
            << QByteArray("20190417-024,23064\n190417024,2 3 0 6 4\n20190417-024,23064\n") << one << 2
            << QStringList() << 0;
        QTest::newRow("bad lines numbered")
            << QByteArray("期号,号码\n20190417-024,23064\nabc,12345\n20190417-025,2306\n20190230-001,12345\n"
                          "20190417-121,12345\n18990417-001,12345\n20190417-026\n20190417-024,11111\n")
            << one << 0
            << QStringList{"第 3 行：期号无法识别，原文：abc,12345",
                           "第 4 行：开奖号不是五位数字（可能是表格软件去掉了开头的 "
                           "0），原文：20190417-025,2306",
                           "第 5 行：期号的日期不存在，原文：20190230-001,12345",
                           "第 6 行：期号的序号不在 001–120 之间，原文：20190417-121,12345",
                           "第 7 行：期号的年份不在 2000–2099 之间，原文：18990417-001,12345",
                           "第 8 行：缺少开奖号，原文：20190417-026",
                           "第 9 行：期号 20190417-024 在第 2 行已有另一个开奖号"}
            << 7;
        // Names are not compared in this row; the checks below cover the cap on named lines and
        // the closing count.
        QTest::newRow("first 20 named, the rest counted")
            << ManyBadLines(25) << QStringList{"20190417-001,12345"} << 0 << QStringList() << 25;
        // An empty file and a header alone still read successfully, with nothing in them.
        QTest::newRow("empty file") << QByteArray() << QStringList() << 0 << QStringList() << 0;
        QTest::newRow("header only") << QByteArray("期号,开奖号码\n") << QStringList() << 0 << QStringList()
                                     << 0;
    }

    void readsDrawLists()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, draws);
        QFETCH(int, duplicates);
        QFETCH(QStringList, badLines);
        QFETCH(int, badCount);

        // Bad lines never make the read fail; rows differ only in what the result holds.
        const auto read = Read(file);
        QVERIFY2(read.ok(), read.ok() ? "" : read.error().message.c_str());
        QCOMPARE(Draws(*read), draws);
        QCOMPARE(int(read->duplicateLines), duplicates);
        QCOMPARE(int(read->badLineCount), badCount);
        if (!badLines.isEmpty())
            QCOMPARE(BadLines(*read), badLines);
        // The named lines are the first min(badLineCount, kBadLinesNamed) ones in every row.
        QCOMPARE(read->firstBadLines.size(), std::min<std::size_t>(read->badLineCount, kBadLinesNamed));
        // The text ends by counting the lines not named; the expected remainder takes twenty as
        // the named count, so 25 bad lines give 5.
        if (badCount > int(kBadLinesNamed))
            QVERIFY(
                q(read->badLinesText()).endsWith(QStringLiteral("另有 %1 行有误。\n").arg(badCount - 20)));
    }

    // A GB18030 file is decoded a line at a time: reading it holds no decoded copy of the whole
    // text, only what the lines give (within a quarter more than the file), and gives what the
    // same file in UTF-8 gives, bad lines and all; so does a file that gives its periods again and again
    // with other numbers, whose bad lines are counted but only the first few kept.
    void readsLargeFilesWithinTheirSize_data()
    {
        // With again set, every line stays in 2019, so only 12 × 28 × 120 = 40320 distinct periods
        // exist and later lines repeat them; otherwise all 200000 periods differ.
        QTest::addColumn<bool>("again");
        QTest::addColumn<int>("draws");
        QTest::newRow("every period once") << false << 200000;
        QTest::newRow("periods given again") << true << 40320;
    }
    void readsLargeFilesWithinTheirSize()
    {
        QFETCH(bool, again);
        QFETCH(int, draws);
        QString text = QStringLiteral("期号，开奖号码，备注\r\n");
        // Each day holds serials 001 to 120, and without again the year moves on every 336 days,
        // so 200000 lines span 2019 to 2023, all before kNow; i * 7919 stays below 1.6 billion and
        // fits an int.
        for (int i = 0; i < 200000; ++i) {
            const int day = i / 120;
            // Twelve 28-day months a year; with `again`, the same year over and over.
            text += QStringLiteral("%1%2%3-%4,%5,第%6期\r\n")
                        .arg(again ? 2019 : 2019 + day / 336)
                        .arg(day / 28 % 12 + 1, 2, 10, QLatin1Char('0'))
                        .arg(day % 28 + 1, 2, 10, QLatin1Char('0'))
                        .arg(i % 120 + 1, 3, 10, QLatin1Char('0'))
                        .arg(i * 7919 % 100000, 5, 10, QLatin1Char('0'))
                        .arg(i % 120 + 1);
        }
        // A final line with a four-digit number, so even the first case has exactly one bad line.
        text += QStringLiteral("20190417-024,2306，少一位\r\n");
        const QByteArray gb = Gb18030(text);
        std::optional<Result<HistoryFile>> read;
        // The result is assigned inside the measured call, so its own allocations fall within the
        // bound too; read is an optional to allow that assignment there.
        const long long peak = allocation_count::PeakGrowthBytes([&] { read = Read(gb); });
        QVERIFY2(read->ok(), read->ok() ? "" : read->error().message.c_str());
        // Peak growth may exceed the GB18030 file's size by at most a quarter.
        QVERIFY2(peak <= gb.size() * 5 / 4, qPrintable(QStringLiteral("%1 bytes for a file of %2").arg(peak).arg(gb.size())));
        // The UTF-8 copy is read outside the measurement and serves as the reference for draws and
        // bad lines.
        const auto utf8 = Read(text.toUtf8());
        QVERIFY(utf8.ok());
        QCOMPARE((*read)->draws.size(), std::size_t(draws));
        QCOMPARE(Draws(**read), Draws(*utf8));
        QCOMPARE((*read)->badLineCount, utf8->badLineCount);
        QCOMPARE(BadLines(**read), BadLines(*utf8));
        // Without repeats the only bad line is the short one at the end; with repeats the named
        // list is full.
        QCOMPARE((*read)->firstBadLines.size(), again ? kBadLinesNamed : std::size_t(1));
    }

    // The export is written as the draws are handed over, a piece at a time: however long the
    // history, it holds one piece, and writes what the whole text holds.
    void exportIsWrittenAsTheDrawsCome()
    {
        // A cursor that makes 300000 draws on demand instead of holding them. Periods cycle
        // through twelve 28-day months of 2019, so they repeat every 40320 draws; the first is
        // 190101001 with 10000.
        class Made : public DrawCursor
        {
        public:
            bool next(HistoryDraw& draw) override
            {
                if (m_handed == 300000)
                    return false;
                char period[16];
                // For example, m_handed 3361 is day 28, giving month index 1 and day offset 0, so
                // 190201, and serial 3361 % 120 + 1 = 2, so the period is 190201002.
                std::snprintf(period, sizeof period, "%06d%03d", 190101 + m_handed / 120 / 28 % 12 * 100 +
                                                                     m_handed / 120 % 28,
                              m_handed % 120 + 1);
                draw.period = period;
                // Every draw whose index ends in 999 gets —— with no number, 300 in all; the rest
                // get five digits from 10000 to 99999.
                draw.number = m_handed % 1000 == 999 ? "——" : std::to_string(10000 + m_handed % 90000);
                ++m_handed;
                return true;
            }
            int m_handed = 0;
        };
        std::string written;
        std::size_t pieces = 0;
        std::optional<std::size_t> lines;
        Made draws;
        const long long peak = allocation_count::PeakGrowthBytes([&] {
            // The sink stops keeping text once 64 bytes are held, so the test itself stores almost
            // nothing; returning true lets writing go on.
            lines = WriteHistoryExport(draws, [&](std::string_view piece) {
                ++pieces;
                if (written.size() < 64)
                    written += piece.substr(0, 64);
                return true;
            });
        });
        // 300000 draws less the 300 with ——; repeated periods are all written, not merged.
        QCOMPARE(lines, std::optional<std::size_t>(300000 - 300));
        // More than 50 pieces shows that the text is handed over in parts, not as one string.
        QVERIFY(pieces > 50);
        // About 300000 lines of 19 bytes each come to several megabytes, yet the writer's peak
        // must stay within 256 KiB.
        QVERIFY2(peak <= 256 * 1024, qPrintable(QString::number(peak)));
        QVERIFY(q(written).startsWith(QStringLiteral("period,draw\n20190101-001,10000\n")));
        // A write that fails, or a stop, ends it with nothing claimed.
        Made again;
        // A sink that returns false stops the export, and no line count is given.
        QVERIFY(!WriteHistoryExport(again, [](std::string_view) { return false; }));
        Made stopped;
        // The third argument is called with a count and stops the export when it returns false;
        // again no count is given.
        QVERIFY(!WriteHistoryExport(stopped, [](std::string_view) { return true; }, [](std::size_t) { return false; }));
    }

    void refusesWhatIsNoText()
    {
        // The first line is fine, but the bytes after it are valid in neither encoding, and the
        // whole file is refused rather than read in part.
        const auto read = Read("20190417-024,23064\n\xFF\xFF\x80\n");
        QVERIFY(!read.ok());
        QCOMPARE(q(read.error().message), QStringLiteral("文件既不是 UTF-8 也不是 GB18030 文本"));
    }

    void refusesJsonThatDoesNotParse()
    {
        // JSON cut off mid-record fails the read; the message begins with the fixed prefix checked
        // here and goes on to give a position.
        const auto read = Read("{\"data\":[{\"expect\":\"20190417024\",");
        QVERIFY(!read.ok());
        QVERIFY2(q(read.error().message).startsWith(QStringLiteral("JSON 文本在第 ")),
                 read.error().message.c_str());
    }

    // A file that gives nothing to import says why, and nothing is asked.
    void nothingToImport_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("text"); // empty: there is something to import
        // The text names the file passed to NothingToImportText.
        const QString none = QStringLiteral("文件中没有找到开奖号：list.txt");
        QTest::newRow("empty") << QByteArray() << none;
        QTest::newRow("header only") << QByteArray("期号,开奖号码\n") << none;
        // Prose with a five-digit number but no period gives neither a draw nor a bad line, so it
        // counts as nothing to import rather than as all bad.
        QTest::newRow("prose") << QByteArray("hello\nworld 12345\n") << none;
        QTest::newRow("JSON without records") << QByteArray("{\"data\":[]}") << none;
        // When lines exist but all are bad, the text counts them and then lists the named ones.
        QTest::newRow("every line bad")
            << QByteArray("20190417-024,2306\n20190417-025\n")
            << QStringLiteral("文件 list.txt 中没有可以导入的奖号：2 行都有误。\n第 1 "
                              "行：开奖号不是五位数字，原文：20190417-024,2306\n"
                              "第 2 行：缺少开奖号，原文：20190417-025");
        // One good line is enough for no text to be returned, even beside a bad line.
        QTest::newRow("one good line") << QByteArray("20190417-024,2306\n20190417-025,12345\n") << QString();
    }
    void nothingToImport()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, text);
        const auto read = Read(file);
        QVERIFY(read.ok());
        const auto nothing = NothingToImportText(*read, "list.txt");
        QCOMPARE(nothing ? q(*nothing) : QString(), text);
    }

    void cancelStopsTheReading()
    {
        std::string text;
        for (int i = 0; i < 10000; ++i)
            text += "20190417-001,12345\n";
        // The callback receives two sizes; returning false ends the read with an error.
        const auto read = ReadHistoryFile(text, kNow, [](std::size_t, std::size_t) { return false; });
        QVERIFY(!read.ok());
    }

    void exportIsOldestFirstWithAHeader()
    {
        // Given short periods out of order, the export writes a header, sorts oldest first, writes
        // long periods and leaves out the draw given as ——.
        const std::string text =
            HistoryExportText({{"190418001", "11111"}, {"190417120", "99999"}, {"190417119", "——"}});
        QCOMPARE(q(text), QStringLiteral("period,draw\n20190417-120,99999\n20190418-001,11111\n"));
        // What is exported reads back as the same draws.
        const auto read = ReadHistoryFile(text, kNow);
        QVERIFY(read.ok());
        QCOMPARE(Draws(*read), (QStringList{"20190417-120,99999", "20190418-001,11111"}));
        QCOMPARE(int(read->badLineCount), 0);
    }
};

// QTEST_APPLESS_MAIN runs the slots without creating an application object.
QTEST_APPLESS_MAIN(TestHistoryImport)
#include "TestHistoryImport.moc"
