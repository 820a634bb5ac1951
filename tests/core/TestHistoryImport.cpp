// Reading the draw lists players keep: every period and number form, headers, extra columns,
// encodings, line ends, duplicates and bad lines.
#include "TestSupport.h"
#include "draws/HistoryImport.h"

#include <QStringDecoder>
#include <QTest>

using namespace qinglan;

namespace {

QByteArray Gb18030(const QString& text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

QStringList Draws(const HistoryFile& file)
{
    QStringList draws;
    for (const auto& draw : file.draws)
        draws << q(draw.longPeriod() + "," + draw.numberText());
    return draws;
}

QStringList BadLines(const HistoryFile& file)
{
    QStringList lines;
    for (const auto& bad : file.firstBadLines)
        lines << q(bad.text());
    return lines;
}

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
    void readsDrawLists_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("draws");
        QTest::addColumn<int>("duplicates");
        QTest::addColumn<QStringList>("badLines");
        QTest::addColumn<int>("badCount");

        const QStringList one{"20190417-024,23064"};
        QTest::newRow("period yyyyMMdd-NNN") << QByteArray("20190417-024 23064\n") << one << 0 << QStringList() << 0;
        QTest::newRow("period yyyyMMddNNN") << QByteArray("20190417024 23064\n") << one << 0 << QStringList() << 0;
        QTest::newRow("period yyMMddNNN") << QByteArray("190417024 23064\n") << one << 0 << QStringList() << 0;
        QTest::newRow("period yyyy-MM-dd NNN") << QByteArray("2019-04-17 024 23064\n") << one << 0 << QStringList() << 0;
        QTest::newRow("number with commas") << QByteArray("20190417-024,2,3,0,6,4") << one << 0 << QStringList() << 0;
        QTest::newRow("number with blanks") << QByteArray("20190417-024\t2 3 0 6 4") << one << 0 << QStringList() << 0;
        QTest::newRow("number with dashes") << QByteArray("20190417-024;2-3-0-6-4") << one << 0 << QStringList() << 0;
        QTest::newRow("number with bars") << QByteArray("20190417-024 2|3|0|6|4") << one << 0 << QStringList() << 0;
        QTest::newRow("header and extra columns")
            << QByteArray("期号,开奖号码,和值,时间\n20190417-024,23064,15,00:10:00\n20190417-025,2019-04-17 00:20,1 2 3 4 5,15\n")
            << QStringList{"20190417-024,23064", "20190417-025,12345"} << 0 << QStringList() << 0;
        QTest::newRow("BOM and CRLF") << QByteArray("\xEF\xBB\xBF期号;开奖号\r\n20190417-024;23064\r\n\r\n") << one << 0
                                      << QStringList() << 0;
        QTest::newRow("GB18030") << Gb18030(QStringLiteral("期号，开奖号码\r\n2019-04-17 024,23064\r\n")) << one << 0
                                 << QStringList() << 0;
        QTest::newRow("any order, a short day kept as it is")
            << QByteArray("20190418-001,11111\n20190417-120,99999\n20190417-003,00000\n")
            << QStringList{"20190417-003,00000", "20190417-120,99999", "20190418-001,11111"} << 0 << QStringList() << 0;
        QTest::newRow("duplicates count once")
            << QByteArray("20190417-024,23064\n190417024,2 3 0 6 4\n20190417-024,23064\n") << one << 2 << QStringList()
            << 0;
        QTest::newRow("bad lines numbered")
            << QByteArray("期号,号码\n20190417-024,23064\nabc,12345\n20190417-025,2306\n20190230-001,12345\n"
                          "20190417-121,12345\n18990417-001,12345\n20190417-026\n20190417-024,11111\n")
            << one << 0
            << QStringList{"第 3 行：期号无法识别", "第 4 行：开奖号不是五位数字", "第 5 行：期号的日期不存在",
                           "第 6 行：期号的序号不在 001–120 之间", "第 7 行：期号的年份不在 2000–2099 之间",
                           "第 8 行：缺少开奖号", "第 9 行：期号 20190417-024 在第 2 行已有另一个开奖号"}
            << 7;
        QTest::newRow("first 20 named, the rest counted") << ManyBadLines(25) << QStringList{"20190417-001,12345"} << 0
                                                          << QStringList() << 25;
        QTest::newRow("empty file") << QByteArray() << QStringList() << 0 << QStringList() << 0;
        QTest::newRow("header only") << QByteArray("期号,开奖号码\n") << QStringList() << 0 << QStringList() << 0;
    }

    void readsDrawLists()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, draws);
        QFETCH(int, duplicates);
        QFETCH(QStringList, badLines);
        QFETCH(int, badCount);

        const auto read = ReadHistoryFile(std::string_view(file.constData(), static_cast<std::size_t>(file.size())));
        QVERIFY2(read.ok(), read.ok() ? "" : read.error().message.c_str());
        QCOMPARE(Draws(*read), draws);
        QCOMPARE(int(read->duplicateLines), duplicates);
        QCOMPARE(int(read->badLineCount), badCount);
        if (!badLines.isEmpty())
            QCOMPARE(BadLines(*read), badLines);
        QCOMPARE(read->firstBadLines.size(), std::min<std::size_t>(read->badLineCount, kBadLinesNamed));
        if (badCount > int(kBadLinesNamed))
            QVERIFY(q(read->badLinesText()).endsWith(QStringLiteral("另有 %1 行有误。\n").arg(badCount - 20)));
    }

    void refusesWhatIsNoText()
    {
        const auto read = ReadHistoryFile("20190417-024,23064\n\xFF\xFF\x80\n");
        QVERIFY(!read.ok());
        QCOMPARE(q(read.error().message), QStringLiteral("文件既不是 UTF-8 也不是 GB18030 文本"));
    }

    void cancelStopsTheReading()
    {
        std::string text;
        for (int i = 0; i < 10000; ++i)
            text += "20190417-001,12345\n";
        const auto read = ReadHistoryFile(text, [](std::size_t, std::size_t) { return false; });
        QVERIFY(!read.ok());
    }

    void exportIsOldestFirstWithAHeader()
    {
        const std::string text = HistoryExportText({{"190418001", "11111"}, {"190417120", "99999"}, {"190417119", "——"}});
        QCOMPARE(q(text), QStringLiteral("period,draw\n20190417-120,99999\n20190418-001,11111\n"));
        // What is exported reads back as the same draws.
        const auto read = ReadHistoryFile(text);
        QVERIFY(read.ok());
        QCOMPARE(Draws(*read), (QStringList{"20190417-120,99999", "20190418-001,11111"}));
        QCOMPARE(int(read->badLineCount), 0);
    }
};

QTEST_APPLESS_MAIN(TestHistoryImport)
#include "TestHistoryImport.moc"
