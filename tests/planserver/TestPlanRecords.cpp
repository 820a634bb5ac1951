/*
 * Starts a plan service with its clock at 15:42 and, for every play the plan server lists, reads
 * the page of the top-ranked plan. Each record line is parsed into its proposal, period, drawn
 * number and result. The drawn number is checked against the draw source, and the part of it at
 * the play's positions is tested against the bets that ConvertPlanToBets makes from the proposal.
 * Other tests check that the waiting line awaits the next period and that line server pages are
 * gb2312 text.
 */
#include "DrawSource.h"
#include "ServiceFixture.h"
#include "TestSupport.h"
#include "model/DrawNumber.h"
#include "plans/PlanConversion.h"

#include <QStringDecoder>
#include <QtTest>
#include <set>

using namespace fixture;

// A plan's 中 and 挂 must be what the user's own conversion says about the deciding draw, for
// every kind of plan; otherwise the desktop program would show records that its converter
// contradicts.
class TestPlanRecords : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PlanService> m_service;
    int m_port = 0;

    // One parsed record line: the proposal text, the deciding period, its drawn number, and
    // whether it was marked a hit.
    struct CycleLine
    {
        std::string numberText;
        std::string period;
        std::string number;
        bool hit = false;
    };

    // "161201020-022期 【T】 开奖:161201021 80317 中"
    static std::optional<CycleLine> ParseCycle(const std::string& line)
    {
        // Traced on the example: "【" and "】" are three bytes each in UTF-8, hence +3, which gives
        // numberText "T". The text after "开奖:" must split into exactly three fields, and a result
        // other than "中" or "挂" rejects the line.
        const auto open = line.find("【");
        const auto close = line.find("】");
        const auto drawn = line.find("开奖:");
        if (open == std::string::npos || close == std::string::npos || drawn == std::string::npos)
            return std::nullopt;
        CycleLine cycle;
        cycle.numberText = line.substr(open + 3, close - open - 3);
        const auto fields = SplitText(line.substr(drawn + std::string("开奖:").size()), " ");
        if (fields.size() != 3)
            return std::nullopt;
        cycle.period = fields[0];
        cycle.number = fields[1];
        cycle.hit = fields[2] == "中";
        if (!cycle.hit && fields[2] != "挂")
            return std::nullopt;
        return cycle;
    }

    static std::set<std::string> Bets(const std::string& playName, const std::string& numberText)
    {
        // A failed conversion gives an empty set, so every record counts as a miss and any line
        // marked "中" fails the check.
        const auto bets = qinglan::ConvertPlanToBets(playName, numberText);
        if (!bets.ok())
            return {};
        const auto items = SplitText(bets.value(), " ");
        return {items.begin(), items.end()};
    }

private slots:
    void initTestCase()
    {
        auto config = EphemeralConfig();
        // The start time fixes which draws are published; waitingLineAwaitsTheNextPeriod depends
        // on it.
        config.clockStart = At("2016-12-01 15:42:00");
        m_service = Start(config);
        m_port = m_service->addresses().planServer.port;
    }

    void recordsAgreeWithConversion_data()
    {
        QTest::addColumn<QString>("play");
        // Adds one data row per play name from the orders=2 list, read from the service that
        // initTestCase has already started.
        const Reply plays = Get(m_port, "/qinglanpc/getjihuaname.asp?username=demo&jhclass=0&orders=2&t=1");
        for (const auto& play : SplitText(plays.body, ","))
            QTest::newRow(play.c_str()) << q(play);
    }
    void recordsAgreeWithConversion()
    {
        QFETCH(QString, play);
        const std::string playName = s(play);
        const auto fields = SplitText(playName, "_");
        // The group field (index 1) gives the positions that a draw number is cut down to.
        const auto positions = qinglan::PositionSet::fromGroupName(fields[1]);
        QVERIFY(positions.has_value());

        const Reply ranking =
            Get(m_port, "/qinglanpc/getjihuaname.asp?username=demo&jhclass=0&orders=3&page=1&wf=" +
                            Enc(playName) + "&t=1");
        // Opens the page of the first-ranked plan for this play.
        const std::string path = SplitText(SplitText(ranking.body, ",")[0], "|")[1];
        const Reply page = Get(m_port, path + "?tt=pc&t=1");
        QCOMPARE(page.status, 200);

        const auto lines = SplitText(BodyOf(page.body), "<br>");
        int cycles = 0;
        for (const auto& line : lines) {
            const auto cycle = ParseCycle(line);
            if (!cycle)
                continue;
            ++cycles;
            const auto draw = m_service->draws().drawOf(cycle->period);
            QVERIFY(draw.has_value());
            QCOMPARE(q(cycle->number), q(draw->number));
            // SubNumber keeps the digits at the play's positions; the record is a hit exactly when
            // that sub-number is one of the converted bets.
            const auto sub = qinglan::SubNumber(draw->number, *positions);
            QVERIFY(sub.ok());
            const bool hit = Bets(playName, cycle->numberText).count(sub.value()) == 1;
            QVERIFY2(hit == cycle->hit, (line + " / " + sub.value()).c_str());
        }
        // Requires at least 10 records so the agreement is tested on more than a few draws.
        QVERIFY(cycles >= 10);

        // The page ends with the waiting line, whose proposal converts without complaint.
        QVERIFY(lines.back().find("等待中...(") != std::string::npos);
        const auto waiting = qinglan::ExtractWaitingNumbers(lines.back());
        QVERIFY(waiting.ok());
        const auto bets = qinglan::ConvertPlanToBets(playName, waiting.value());
        QVERIFY2(bets.ok(), bets.ok() ? "" : bets.error().message.c_str());
        QVERIFY(!bets.value().empty());
    }

    void waitingLineAwaitsTheNextPeriod()
    {
        // 15:42: the newest published draw is 15:40's (serial 058), so 059 is awaited.
        const Reply page = Get(m_port, "/qinglanpc/jihua/0.html?tt=pc&t=1");
        // The page must await 059 and must hold no record of it yet.
        QVERIFY(page.body.find("等待中...(161201059)") != std::string::npos);
        QVERIFY(page.body.find("开奖:161201059") == std::string::npos);
    }

    void linePagesAreGb2312Text()
    {
        const int line = m_service->addresses().lineServers[2].port;
        const Reply gifts = Get(m_port, "/qinglanpc/getjihuaname.asp?username=demo&jhclass=1&page=2&t=1");
        const auto entry = SplitText(SplitText(gifts.body, ",")[0], "|");
        // The gift entry's path is requested from this line server, with the username added.
        const Reply page = Get(line, entry[1] + "?username=demo&t=1");
        QCOMPARE(page.status, 200);
        QVERIFY(page.contentType.find("gb2312") != std::string::npos);
        // "等待中" in gb2312; the same text in UTF-8 must not be there.
        QVERIFY(page.body.find("\xB5\xC8\xB4\xFD\xD6\xD0") != std::string::npos);
        QVERIFY(page.body.find("等待中") == std::string::npos);
        // GB18030 contains gb2312, so the decoder reads the whole page, and hasError reports any
        // byte sequence it cannot read.
        QStringDecoder decoder("GB18030");
        const QString text = decoder.decode(QByteArray::fromStdString(page.body));
        QVERIFY(!decoder.hasError());
        QVERIFY(text.contains(q(entry[0])));
        QVERIFY(!text.contains(QStringLiteral("<")));
        const auto waiting = qinglan::ExtractWaitingNumbers(s(text));
        QVERIFY(waiting.ok() && !waiting.value().empty());
    }

    void cleanupTestCase() { m_service->stop(); }
};

QTEST_GUILESS_MAIN(TestPlanRecords)
#include "TestPlanRecords.moc"
