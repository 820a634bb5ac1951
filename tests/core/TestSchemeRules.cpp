/*
 * Qt Test cases pin down the scheme rules. They cover reading the plan-list reply into categories
 * of ranked plans, formatting hit rates, mapping a play to its position groups, and collecting the
 * ticked plan rows. They also cover checking new and changed schemes, turning tolerance sets into
 * text and back, and turning a saved scheme's plans back into row ticks. The helpers in the
 * anonymous namespace build the SchemeListRow lists that the collecting and ticking tests read,
 * and each _data slot feeds rows to the slot of the same name through QFETCH.
 */
#include "TestSupport.h"

#include "schemes/SchemePlanList.h"
#include "schemes/SchemeRules.h"

using namespace qinglan;

namespace {

// A category header row: the leading true sets it apart from plan rows, and it has no second text
// and no ticks.
SchemeListRow Group(const char* category)
{
    return SchemeListRow{true, category, "", false, false};
}

// A plan row whose second text is the rank after one space, so Plan("金牛", 2) carries " 2"; both
// ticks are off unless asked for.
SchemeListRow Plan(const char* name, int rank, bool byName = false, bool byRank = false)
{
    return SchemeListRow{false, name, " " + std::to_string(rank), byName, byRank};
}

// 后三直选 with three plans, 后三组选 with one.
std::vector<SchemeListRow> SampleRows()
{
    // Row indices used by the tests: 0 and 4 are headers; 1 稳赢, 2 金牛, 3 常胜 and 5 天机 are plans.
    return {Group("后三直选"), Plan("稳赢", 1), Plan("金牛", 2), Plan("常胜", 3), Group("后三组选"), Plan("天机", 1)};
}

} // namespace

class TestSchemeRules : public QObject
{
    Q_OBJECT

private slots:
    void planListReply()
    {
        // Lines are split on <br> and fields on '|' as category|name|hits|misses|rate. "no bar
        // here" and "后三直选|short|1", with too few fields, yield no plan, so four plans survive.
        const std::string reply = "<html><head></head><body>后三直选|稳赢|25|5|83.3<br>\r\n"
                                  "后三直选|金牛|20|10|66.66666<br>"
                                  "no bar here<br>"
                                  "后三直选|short|1<br>"
                                  "后三组选|天机|30|0|100<br>"
                                  "后三直选|回头|1|29|x<br></body></html>";
        const auto categories = ParseSchemePlanList(reply);
        // Three categories, not two, because the last 后三直选 line follows a 后三组选 line and is not
        // merged into the first group.
        QCOMPARE(categories.size(), std::size_t(3));
        QCOMPARE(q(categories[0].name), QString("后三直选"));
        QCOMPARE(categories[0].plans.size(), std::size_t(2));
        QCOMPARE(q(categories[0].plans[1].name), QString("金牛"));
        QCOMPARE(categories[0].plans[1].rank, 2);
        // The rate 66.66666 is rounded to two decimals and given a percent sign; the rank 2 comes
        // from 金牛 being the second plan of its group.
        QCOMPARE(q(categories[0].plans[1].rate), QString("66.67%"));
        QCOMPARE(q(categories[0].plans[0].hits), QString("25"));
        QCOMPARE(q(categories[0].plans[0].misses), QString("5"));
        QCOMPARE(q(categories[1].plans[0].rate), QString("100.00%"));
        // A category met again after another opens a new group whose ranks start at 1.
        QCOMPARE(q(categories[2].name), QString("后三直选"));
        QCOMPARE(categories[2].plans[0].rank, 1);
        QCOMPARE(q(categories[2].plans[0].rate), QString("x"));
    }

    void planListWithoutBars()
    {
        // With no '|' anywhere, even in a non-empty reply, no category is made.
        QVERIFY(ParseSchemePlanList("<body>计划不存在</body>").empty());
        QVERIFY(ParseSchemePlanList("").empty());
    }

    void hitRate_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("shown");
        // Only text that is wholly a number is reformatted with two decimals and "%"; "85%", "--"
        // and the empty text come back unchanged.
        QTest::newRow("one decimal") << "85.5" << "85.50%";
        QTest::newRow("whole") << "0" << "0.00%";
        QTest::newRow("rounded") << "33.333" << "33.33%";
        QTest::newRow("not a number") << "--" << "--";
        QTest::newRow("number and text") << "85%" << "85%";
        QTest::newRow("empty") << "" << "";
    }

    void hitRate()
    {
        QFETCH(QString, rate);
        QFETCH(QString, shown);
        QCOMPARE(q(HitRateText(s(rate))), shown);
    }

    void positionGroups()
    {
        // 二星 yields two groups in the order 前二 then 后二, 五星 is its own single group, and a play not
        // known yields none.
        QCOMPARE(PositionGroupsOf("二星"), (std::vector<std::string>{"前二", "后二"}));
        QCOMPARE(PositionGroupsOf("三星").front(), std::string("前三"));
        QCOMPARE(PositionGroupsOf("五星"), std::vector<std::string>{"五星"});
        QVERIFY(PositionGroupsOf("六星").empty());
    }

    void collectsByNameBeforeRank()
    {
        auto rows = SampleRows();
        // Trace: row 1 gives 稳赢 by name, row 3 gives its rank " 3" as "3" by rank, and row 5 gives
        // 天机 by name only. Row 2 stays unticked, so its changed text never appears. Each plan
        // takes the category of the nearest header above it.
        rows[1].byName = true;
        rows[3].byRank = true;
        rows[5].byName = true;
        rows[5].byRank = true; // both ticked: the name wins
        rows[2].text = " 金牛 ";
        const auto chosen = CollectChosenPlans(rows);
        const std::vector<ChosenPlan> expected = {{"后三直选", "稳赢", SchemePlanMode::ByName},
                                                  {"后三直选", "3", SchemePlanMode::ByRank},
                                                  {"后三组选", "天机", SchemePlanMode::ByName}};
        QCOMPARE(chosen, expected);
        QVERIFY(CollectChosenPlans(SampleRows()).empty());
    }

    void newSchemeChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("plans");
        QTest::addColumn<QString>("tolerances");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        // Icons are kept as ints so they fit in a data column; 0 goes with an empty message, where
        // no notice is expected.
        const int question = int(SchemeNotice::Icon::Question);
        const int information = int(SchemeNotice::Icon::Information);
        const int error = int(SchemeNotice::Icon::Error);
        // The limit counts characters, not bytes: five Chinese characters pass and six fail, and
        // an empty name fails with the same length message.
        QTest::newRow("accepted") << "稳稳的方案" << 3 << "0,2" << "" << 0;
        QTest::newRow("empty name") << "" << 3 << "0" << "方案名称字数不能超过5个字符。" << question;
        QTest::newRow("six characters") << "六个字的方案" << 3 << "0" << "方案名称字数不能超过5个字符。" << question;
        QTest::newRow("single quote") << "a'b" << 3 << "0" << "方案名称请用中英文或数字。" << information;
        QTest::newRow("double quote") << "a\"b" << 3 << "0" << "方案名称请用中英文或数字。" << information;
        // The name is checked before anything else.
        QTest::newRow("quote and no plan") << "a'b" << 0 << "" << "方案名称请用中英文或数字。" << information;
        // Plan counts from 1 to 8 pass; 0 and 9 fail.
        QTest::newRow("no plan") << "甲" << 0 << "0" << "请最少选择一个计划类型。" << error;
        QTest::newRow("nine plans") << "甲" << 9 << "0" << "最多只能选择8个计划。" << error;
        QTest::newRow("eight plans") << "甲" << 8 << "0,4" << "" << 0;
        // An empty tolerance text parses to an empty set and is refused. Any tolerance at or above
        // the plan count is refused: with 3 plans, "0,1,4" fails because 4 ≥ 3.
        QTest::newRow("no tolerance") << "甲" << 3 << "" << "请最少选择一个容错值，如只选择[0]，即不容错。" << error;
        QTest::newRow("tolerance = plans") << "甲" << 3 << "3" << "容错值不得大于或等于所选的计划个数。" << error;
        QTest::newRow("largest counts") << "甲" << 3 << "0,1,4" << "容错值不得大于或等于所选的计划个数。" << error;
        QTest::newRow("tolerance 0 of one plan") << "甲" << 1 << "0" << "" << 0;
    }

    void newSchemeChecks()
    {
        QFETCH(QString, name);
        QFETCH(int, plans);
        QFETCH(QString, tolerances);
        QFETCH(QString, message);
        QFETCH(int, icon);
        const auto notice = CheckNewScheme(s(name), plans, ParseToleranceText(s(tolerances)));
        // A notice comes back exactly when a message is expected.
        QCOMPARE(notice.has_value(), !message.isEmpty());
        if (notice) {
            QCOMPARE(q(notice->text), message);
            QCOMPARE(int(notice->icon), icon);
        }
    }

    void changeChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("plans");
        QTest::addColumn<QString>("message");
        // A changed scheme allows names of up to 10 characters, against 5 for a new one. Quotes
        // and plan counts outside 1 to 8 are refused as before.
        QTest::newRow("six characters pass") << "六个字的方案" << 2 << "";
        QTest::newRow("ten characters pass") << "一二三四五六七八九十" << 2 << "";
        QTest::newRow("eleven") << "一二三四五六七八九十一" << 2 << "方案名称字数不能超过10个字符。";
        QTest::newRow("empty") << "" << 2 << "方案名称字数不能超过10个字符。";
        QTest::newRow("quote") << "it's" << 2 << "方案名称请用中英文或数字。";
        QTest::newRow("nine plans") << "甲" << 9 << "最多只能选择8个计划。";
        QTest::newRow("no plan") << "甲" << 0 << "请最少选择一个计划类型。";
    }

    void changeChecks()
    {
        QFETCH(QString, name);
        QFETCH(int, plans);
        QFETCH(QString, message);
        const auto notice = CheckSchemeChanges(s(name), plans);
        QCOMPARE(notice ? q(notice->text) : QString(), message);
    }

    void changesFitTheScheme_data()
    {
        QTest::addColumn<QString>("play");
        QTest::addColumn<QString>("positions");
        QTest::addColumn<QString>("message");
        // The scheme is fixed to 三星 前三, so only that play and group pass. In the refusal for 五星,
        // whose group has the play's own name, the name appears only once.
        QTest::newRow("its own group") << "三星" << "前三" << "";
        QTest::newRow("another group") << "三星" << "后三"
                                       << "当前方案[甲]是三星前三的方案，不能保存三星后三的计划。请先选择三星前三。";
        QTest::newRow("another play") << "五星" << "五星"
                                      << "当前方案[甲]是三星前三的方案，不能保存五星的计划。请先选择三星前三。";
    }
    void changesFitTheScheme()
    {
        QFETCH(QString, play);
        QFETCH(QString, positions);
        QFETCH(QString, message);
        const auto notice = CheckChangesFitScheme("甲", "三星", "前三", s(play), s(positions));
        QCOMPARE(notice ? q(notice->text) : QString(), message);
        if (notice)
            QCOMPARE(notice->icon, SchemeNotice::Icon::Information);
    }

    void namedNotices()
    {
        // The scheme name is set between square brackets inside each message.
        QCOMPARE(q(SchemeExistsNotice("甲").text), QString("当前方案[甲]已经存在，请重新填写。"));
        QCOMPARE(q(NoSuchSchemeNotice("六个字的方案").text), QString("未找到当前方案[六个字的方案]，方案名不可更改。"));
    }

    void toleranceText()
    {
        // The text lists the values in ascending order, joined by commas.
        QCOMPARE(q(ToleranceText({2, 0})), QString("0,2"));
        QCOMPARE(q(ToleranceText({})), QString());
        QCOMPARE(ParseToleranceText("0,2"), (std::set<int>{0, 2}));
        // "4, 1,9,x," keeps only 1 and 4: the space before 1 is tolerated, while 9, the non-number
        // and the empty trailing piece are dropped.
        QCOMPARE(ParseToleranceText("4, 1,9,x,"), (std::set<int>{1, 4}));
        QVERIFY(ParseToleranceText("").empty());
    }

    void openingTicks()
    {
        const auto rows = SampleRows();
        // A by-name plan must match both the name and its category, so 稳赢 under 后三组选 ticks
        // nothing, and a category absent from the rows ticks nothing either.
        const std::vector<ChosenPlan> plans = {
            {"后三直选", "金牛", SchemePlanMode::ByName},
            {"后三组选", "1", SchemePlanMode::ByRank},
            {"后三直选", "3", SchemePlanMode::ByRank},
            {"后三组选", "稳赢", SchemePlanMode::ByName}, // listed under another category only
            {"后三杀码", "1", SchemePlanMode::ByRank},     // a category no longer listed
        };
        // Ticks follow the order of the plans: 金牛 is row 2, rank 1 of 后三组选 is 天机 at row 5, and
        // rank 3 of 后三直选 is 常胜 at row 3.
        const std::vector<SchemeTick> expected = {
            {2, SchemePlanMode::ByName}, {5, SchemePlanMode::ByRank}, {3, SchemePlanMode::ByRank}};
        QCOMPARE(TicksForScheme(rows, plans), expected);
    }

    // A rank that its category no longer reaches ticks the first row of that rank further down.
    void rankBeyondItsCategory()
    {
        const std::vector<SchemeListRow> rows = {Group("后三组选"), Plan("天机", 1), Group("后三直选"),
                                                 Plan("稳赢", 1), Plan("金牛", 2)};
        // 后三组选 has only rank 1, so rank 2 falls to 金牛, the first rank-2 row below it, at row 4.
        const std::vector<SchemeTick> expected = {{4, SchemePlanMode::ByRank}};
        QCOMPARE(TicksForScheme(rows, {{"后三组选", "2", SchemePlanMode::ByRank}}), expected);
    }
};

// The tests need no application object; the moc include is required because the Q_OBJECT class is
// declared in this source file.
QTEST_APPLESS_MAIN(TestSchemeRules)
#include "TestSchemeRules.moc"
