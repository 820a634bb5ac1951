/*
 * Qt Test cases pin down the scheme tally. AgreedNumbers counts how often the plans propose each
 * fixed-width number and, for each tolerance t, keeps the numbers named exactly plans − t times.
 * TallySchemeReply reads a server reply line by line, takes the width from the play, converts each
 * proposal, and applies AgreedNumbers. It also refuses replies naming more plans than were chosen
 * and bounds its notes on skipped lines. The last tests cover the scheme message and the count
 * label read from the result box.
 */
#include "EndlessInput.h"
#include "TestSupport.h"

#include "schemes/SchemeTally.h"

#include <optional>

using namespace qinglan;

namespace {

// Comma-separated tolerances with empty pieces skipped; a piece that is not a number would insert
// 0, since QString::toInt yields 0 on failure.
std::set<int> Tolerances(const QString& text)
{
    std::set<int> values;
    for (const auto& piece : text.split(',', Qt::SkipEmptyParts))
        values.insert(piece.toInt());
    return values;
}

// A reply of the second plan server around the given lines.
std::string Reply(const std::string& lines)
{
    // The body text begins with the "\r\n" after <body>, which is the opening break that shownText
    // drops.
    return "<html>\r\n<head></head>\r\n<body>\r\n" + lines + "</body>\r\n</html>\r\n";
}

// Five-star plans whose proposal holds one digit: 40951 bets each.
std::string FiveStarLines(int count)
{
    // The lines differ only in the plan's name, so every plan proposes the same bets.
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += "计划" + std::to_string(i) + "（五星_五星_五星1胆_3期_1）第161201034期 [7]\r\n";
    return lines;
}

// Three two-star plans: 13*24 → 12 14 32 34, 1*2 → 12, 复式 12 → 11 12 21 22.
const std::string kTwoStarLines = "甲（二星_后二_单式6x6_1期_1）第161201034期 [13*24]\r\n"
                                  "乙（二星_后二_单式7x7_1期_1）第161201034期 [1*2]\r\n"
                                  "丙（二星_后二_复式6码_1期_1）第161201034期 [12]";

} // namespace

class TestSchemeTally : public QObject
{
    Q_OBJECT

private slots:
    void agreedNumbers_data()
    {
        QTest::addColumn<QStringList>("lists");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("tolerances");
        QTest::addColumn<QString>("result");
        const QStringList three = {"12 34 56", "12 34 78", "12 90 56"};
        // With three plans: 12 is in all three (t = 0), 34 and 56 are in two (t = 1), and 78 and
        // 90 are in one (t = 2).
        QTest::newRow("tolerance 0") << three << 2 << "0" << "12";
        QTest::newRow("tolerance 1") << three << 2 << "1" << "34 56";
        QTest::newRow("tolerances 0 and 1") << three << 2 << "0,1" << "12 34 56";
        QTest::newRow("tolerance 2") << three << 2 << "2" << "78 90";
        QTest::newRow("three digits keep their zeros") << QStringList{"007 123", "007"} << 3 << "0" << "007";
        // A number proposed twice by one plan counts twice.
        QTest::newRow("twice by one plan") << QStringList{"12 12", "34"} << 2 << "0" << "12";
        // Items that are not two digits ("ab", "-1", "1234") are ignored. 12 appears twice in one
        // list, so its count 2 equals the plan count and it passes at t = 0.
        QTest::newRow("other items ignored") << QStringList{"12 ab  -1 1234 12", "x"} << 2 << "0" << "12";
        // A tolerance above the plan count would need a negative count, so nothing passes.
        QTest::newRow("tolerance beyond the plans") << QStringList{"12"} << 2 << "3" << "";
        QTest::newRow("no plan") << QStringList{} << 2 << "0" << "";
        QTest::newRow("five digits") << QStringList{"00001 99999", "99999"} << 5 << "0" << "99999";
    }

    void agreedNumbers()
    {
        QFETCH(QStringList, lists);
        QFETCH(int, width);
        QFETCH(QString, tolerances);
        QFETCH(QString, result);
        std::vector<std::string> betLists;
        for (const auto& list : lists)
            betLists.push_back(s(list));
        QCOMPARE(q(AgreedNumbers(betLists, width, Tolerances(tolerances))), result);
    }

    // A tolerance as large as the number of plans accepts the count 0: every number no plan names.
    void toleranceOfEveryPlan()
    {
        const auto result = AgreedNumbers({"12"}, 2, {1});
        // All 100 two-digit numbers but 12 leaves 99, each two characters with one space between:
        // 99 × 2 + 98 = 99 × 3 − 1.
        QCOMPARE(result.size(), std::size_t(99 * 3 - 1));
        QVERIFY(result.find("12") == std::string::npos);
        QVERIFY(result.starts_with("00 01 "));
    }

    void replyTally_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("tolerances");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("plans");
        QTest::addColumn<QString>("result");
        // 12 comes from all three plans; 14, 32 and 34 only from 甲; 11, 21 and 22 only from 丙.
        // Tolerance 2 therefore gives the six single-plan numbers, and tolerance 1 gives none.
        QTest::newRow("all three") << q(Reply(kTwoStarLines)) << "0" << 2 << 3 << "12";
        QTest::newRow("one of three") << q(Reply(kTwoStarLines)) << "2" << 2 << 3 << "11 14 21 22 32 34";
        QTest::newRow("two of three") << q(Reply(kTwoStarLines)) << "1" << 2 << 3 << "";
        QTest::newRow("no tolerance means 0") << q(Reply(kTwoStarLines)) << "" << 2 << 3 << "12";
        // "0*0*78" expands to 007 and 008 at width three, keeping the leading zeros.
        QTest::newRow("three-star width") << q(Reply("甲（三星_后三_单式7x7x7_1期_1）第161201034期 [0*0*78]"))
                                          << "0" << 3 << 1 << "007 008";
        QTest::newRow("four-star width") << q(Reply("甲（四星_后四_单式8x8x8x8_1期_1）[0*1*2*3]")) << "0" << 4 << 1
                                         << "0123";
        // Unknown kinds name no play class: five digits, and the plan proposes nothing.
        QTest::newRow("five digits by default") << q(Reply("甲（某种计划）[1]")) << "0" << 5 << 1 << "";
        // The first of 二星, 三星, 四星 mentioned decides, even when a plan's name carries it.
        QTest::newRow("name mentions 二星") << q(Reply("二星王（三星_后三_单式7x7x7_1期_1）[1*2*3]")) << "0" << 2 << 1
                                            << "";
        // 丁 has its play in parentheses but no bracketed numbers, so it is skipped like 本期暂停 and
        // the plan count stays 3.
        QTest::newRow("line without brackets skipped")
            << q(Reply(kTwoStarLines + "\r\n本期暂停\r\n丁（二星_后二_单式6x6_1期_1） 没有号码")) << "0" << 2 << 3 << "12";
        QTest::newRow("bare line feeds") << q(Reply("甲（二星_后二_单式6x6_1期_1）[1*2]\n乙（二星_后二_单式6x6_1期_1）[1*23]"))
                                         << "0" << 2 << 2 << "12";
        // An empty body keeps the default width of 5 and finds no plan.
        QTest::newRow("empty reply") << q(Reply("")) << "0" << 5 << 0 << "";
        // Without a body tag, the whole reply is read as lines.
        QTest::newRow("no body, used whole") << "甲（二星_后二_单式6x6_1期_1）[1*2]" << "0" << 2 << 1 << "12";
        // An unreadable proposal still counts its plan, which then proposes nothing.
        QTest::newRow("proposal not converted")
            << q(Reply("甲（二星_后二_单式6x6_1期_1）[1*2]\r\n乙（二星_后二_单式6x6_1期_1）[12]")) << "0" << 2 << 2 << "";
    }

    void replyTally()
    {
        QFETCH(QString, reply);
        QFETCH(QString, tolerances);
        QFETCH(int, width);
        QFETCH(int, plans);
        QFETCH(QString, result);
        const auto outcome = TallySchemeReply(s(reply), Tolerances(tolerances));
        QVERIFY(outcome.ok());
        const SchemeTally& tally = *outcome;
        QCOMPARE(tally.width, width);
        QCOMPARE(tally.plansFound, plans);
        QCOMPARE(q(tally.result), result);
        // Only when no tolerance is given does the tally switch to {0} and report that it did.
        QCOMPARE(tally.switchedZeroOn, tolerances.isEmpty());
        if (tolerances.isEmpty())
            QCOMPARE(tally.tolerances, std::set<int>{0});
    }

    void shownTextDropsTheOpeningBreak()
    {
        const auto tally = TallySchemeReply(Reply(kTwoStarLines), {0}).value();
        QVERIFY(tally.shownText.starts_with("甲（"));
        // boxText is shownText, a line break, 生成结果： and another break, then the result.
        QCOMPARE(q(tally.boxText()), q(kTwoStarLines + "\r\n生成结果：\r\n12"));
        QVERIFY(tally.notes.empty());

        const auto closed = TallySchemeReply(Reply("甲（二星_后二_单式6x6_1期_1）[1*2]\r\n"), {0}).value();
        // The break already ending the last line is not doubled before 生成结果：.
        QCOMPARE(q(closed.boxText()), QString("甲（二星_后二_单式6x6_1期_1）[1*2]\r\n生成结果：\r\n12"));

        const auto empty = TallySchemeReply(Reply(""), {0}).value();
        QCOMPARE(q(empty.boxText()), QString("生成结果：\r\n"));
    }

    void skippedLinesAreNoted()
    {
        const auto tally =
            TallySchemeReply(Reply(kTwoStarLines + "\r\n本期暂停\r\n\r\n乙（二星_后二_单式6x6_1期_1）[12]"), {0}).value();
        QCOMPARE(tally.notes.size(), std::size_t(2));
        QVERIFY(tally.notes[0].starts_with("第4行"));
        QVERIFY(tally.notes[1].starts_with("第6行"));
        QCOMPARE(tally.plansFound, 4);
    }

    // A reply names one line per chosen plan: one naming more is refused before any conversion.
    void morePlansThanChosenAreRefused_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<bool>("refused");
        QTest::newRow("as many as chosen") << 3 << 3 << false;
        QTest::newRow("fewer than chosen") << 2 << 3 << false;
        QTest::newRow("one more") << 3 << 2 << true;
        QTest::newRow("eight, the most a scheme has") << 8 << 8 << false;
        QTest::newRow("nine without a count") << 9 << -1 << true;
        QTest::newRow("any with nothing chosen") << 1 << 0 << true;
    }
    void morePlansThanChosenAreRefused()
    {
        QFETCH(int, lines);
        QFETCH(int, chosen);
        QFETCH(bool, refused);
        // The trailing 本期暂停 names no plan, so it never counts toward the limit.
        const std::string reply = Reply(FiveStarLines(lines) + "本期暂停\r\n");
        // Without a chosen count the limit is 8, the number the expected message names.
        const auto tally = chosen < 0 ? TallySchemeReply(reply, {0}) : TallySchemeReply(reply, {0}, chosen);
        QCOMPARE(!tally.ok(), refused);
        if (refused) {
            const int named = chosen < 0 ? 8 : chosen;
            QCOMPARE(q(tally.error().message), QStringLiteral("服务器的回复中有 %1 个计划，多于所选的 %2 个计划，回复不可用，未计算。")
                                                   .arg(lines)
                                                   .arg(named));
        } else {
            QCOMPARE(tally->plansFound, lines);
            // All plans propose the same bets, so tolerance 0 keeps each of the 40951 bets once.
            QCOMPARE(Entries(tally->result).size(), 40951);
        }
    }

    // A reply far under the size cap that names thousands of five-star plans: refused at the cost
    // of reading it, not of converting and keeping every plan's bets (over a gigabyte).
    void bigReplyStaysSmall()
    {
        const std::string reply = Reply(FiveStarLines(5000));
        // The reply passes the byte cap, so any refusal must come from its plan count.
        QVERIFY(reply.size() < kMaxSchemeReplyBytes);
        std::optional<Result<SchemeTally>> tally;
        // The check passes only if the growth reported while tallying, printed in megabytes on
        // failure, stays under 50.
        const long growth = PeakGrowthMb([&] { tally.emplace(TallySchemeReply(reply, {0, 1})); });
        QVERIFY(!tally->ok());
        QVERIFY(q(tally->error().message).contains("5000 个计划"));
        QVERIFY2(growth < 50, qPrintable(QStringLiteral("%1 MB").arg(growth)));

        // The most a scheme holds, each plan counted as it is converted.
        const std::string eight = Reply(FiveStarLines(8));
        // Eight five-star plans, each converted and kept, must still stay under the same 50 MB
        // bound.
        const long eightGrowth = PeakGrowthMb([&] { tally.emplace(TallySchemeReply(eight, {0})); });
        QCOMPARE((*tally)->plansFound, 8);
        QVERIFY2(eightGrowth < 50, qPrintable(QStringLiteral("%1 MB").arg(eightGrowth)));
    }

    // A reply of nothing but lines that name no plan: a few notes and one that sums up the rest.
    void skippedLinesAreNotedWithinBounds()
    {
        std::string lines;
        for (int i = 0; i < 100000; ++i)
            lines += "x\r\n";
        const auto tally = TallySchemeReply(Reply(lines), {0}).value();
        // Only the first kMaxSchemePlans skipped lines get a note each; one more note sums up the
        // rest.
        QCOMPARE(tally.notes.size(), std::size_t(kMaxSchemePlans + 1));
        QCOMPARE(q(tally.notes.front()), QString("第1行没有（玩法）和[号码]，已跳过。"));
        QCOMPARE(q(tally.notes.back()), QStringLiteral("另有 %1 行没有（玩法）和[号码]，已跳过。").arg(100000 - kMaxSchemePlans));
        QCOMPARE(tally.plansFound, 0);
    }

    void message()
    {
        const std::vector<ChosenPlan> plans = {{"后三直选", "plan A", SchemePlanMode::ByName},
                                               {"后三组选", "2", SchemePlanMode::ByRank}};
        // Each plan adds play|positions|value|category followed by three bars, and an empty plan
        // list gives an empty string.
        QCOMPARE(q(SchemeMessage("三星", "后三", plans)), QString("三星|后三|plan A|后三直选|||三星|后三|2|后三组选|||"));
        QCOMPARE(q(SchemeMessage("三星", "后三", {})), QString());
    }

    void countLabel_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("lastLine");
        QTest::newRow("three") << "12 34 56" << "注数：3 注" << "12 34 56";
        QTest::newRow("empty box") << "" << "注数：0 注" << "";
        // Only the line after the last break is counted, split on spaces: "12 34" gives 2.
        QTest::newRow("last line only") << "甲 乙 丙\r\n生成结果：\r\n12 34" << "注数：2 注" << "12 34";
        QTest::newRow("empty result") << "甲\r\n生成结果：\r\n" << "注数：0 注" << "";
        // Bare line feeds split lines just as "\r\n" does.
        QTest::newRow("line feeds") << "甲\n生成结果：\n007 008 009" << "注数：3 注" << "007 008 009";
    }

    void countLabel()
    {
        QFETCH(QString, box);
        QFETCH(QString, label);
        QFETCH(QString, lastLine);
        QCOMPARE(q(ResultCountText(s(box))), label);
        QCOMPARE(q(LastResultLine(s(box))), lastLine);
    }
};

// As above, the tests need no application object, and the moc include serves the Q_OBJECT class
// declared in this file.
QTEST_APPLESS_MAIN(TestSchemeTally)
#include "TestSchemeTally.moc"
