/*
 * Exercises four-star generation and its helpers: MakeFourStar over 0000–9999 or a typed list,
 * kill accounting and its summary, combo entry, recent-draw extraction, period-count parsing, the
 * JSON settings file and the recent-pattern picker. Table-driven slots build settings through a
 * setup lambda stored in a QTest column. The generation slot checks either an expected error
 * message, or a count, kept and killed samples and, when given, the exact result text. Unlike the
 * five-star maker, MakeFourStar is called with the settings alone.
 */
#include "TestSupport.h"
#include "makers/FourStarMaker.h"
#include "makers/MakerSettingsJson.h"
#include "makers/RecentPatternPicker.h"

#include <functional>

using namespace qinglan;
using namespace qinglan::makers;

using FourStarSetup = std::function<void(FourStarSettings&)>;
// Registering the lambda type lets QTest store it in a data column and return it through QFETCH.
Q_DECLARE_METATYPE(FourStarSetup)

namespace {

// Converts the results to a QStringList so picker output compares with QCOMPARE and prints
// readably on failure.
QStringList Texts(const std::vector<std::string>& values)
{
    QStringList list;
    for (const auto& v : values)
        list.append(q(v));
    return list;
}

} // namespace

class TestFourStarMaker : public QObject
{
    Q_OBJECT

private slots:
    void generation_data()
    {
        QTest::addColumn<FourStarSetup>("setup");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("killed");
        QTest::addColumn<QString>("exact"); // the whole result, when given

        const QStringList none;
        QTest::newRow("no filter: 0000-9999") << FourStarSetup([](FourStarSettings&) {}) << QString() << 10000
                                             << QStringList{"0000", "9999", "0123"} << none << QString();
        // The rows give 2 × 1 × 1 × 2 = 4 numbers, listed in ascending order even though rows 0
        // and 3 were entered in descending order.
        QTest::newRow("rows restrict, ascending")
            << FourStarSetup([](FourStarSettings& s) { s.rows = {"21", "0", "9", "43"}; }) << QString() << 4
            << none << none << "1093 1094 2093 2094";
        // 204 numbers contain 1, 2 and 3. A fourth digit outside them gives 7 × 24 = 168
        // arrangements, and a repeated 1, 2 or 3 gives 3 × 12 = 36.
        QTest::newRow("combo 123 kills at any positions")
            << FourStarSetup([](FourStarSettings& s) { s.combos = "123"; }) << QString() << 10000 - 204
            << QStringList{"1245", "1124"} << QStringList{"1234", "3021", "3210", "1123"} << QString();
        // 1293 reduces to 1, 2 and 3. 1299 and 1249 each lack one of these and stay, while 1239,
        // 9321 and 1234 hold all three.
        QTest::newRow("combo of four characters uses first, second and last")
            << FourStarSetup([](FourStarSettings& s) { s.combos = "1293"; }) << QString() << -1
            << QStringList{"1299", "1249"} << QStringList{"1239", "9321", "1234"} << QString();
        // The survivors avoid 5 at every position: 9^4 = 6561.
        QTest::newRow("combo of one character kills what holds it")
            << FourStarSetup([](FourStarSettings& s) { s.combos = "5"; }) << QString() << 6561
            << QStringList{"1234"} << QStringList{"5000", "0005"} << QString();
        QTest::newRow("two blanks in the combos kill everything")
            << FourStarSetup([](FourStarSettings& s) { s.combos = "123  456"; }) << QString() << 0 << none
            << none << QString();
        // Counting repeats, only numbers made entirely of 1s and 2s reach 4 hits, so 2^4 = 16
        // stay.
        QTest::newRow("bankers 1 2 count 4 计重")
            << FourStarSetup([](FourStarSettings& s) {
                   s.banker.digits = "12";
                   s.banker.counts = {4};
                   s.banker.countMode = CountMode::Repeated;
               })
            << QString() << 16 << QStringList{"1212", "1122", "2222"} << QStringList{"1234"} << QString();
        // Counting distinct digits, two bankers can never reach 4 hits, so nothing stays.
        QTest::newRow("bankers 1 2 count 4 不计重 kill all")
            << FourStarSetup([](FourStarSettings& s) {
                   s.banker.digits = "12";
                   s.banker.counts = {4};
               })
            << QString() << 0 << none << none << QString();
        // Choosing bankers without a count is an error, not an empty filter.
        QTest::newRow("banker without count")
            << FourStarSetup([](FourStarSettings& s) { s.banker.digits = "3"; })
            << "您选择了胆码,但没有选择中出胆数。" << 0 << none << none << QString();
        QTest::newRow("groups without count")
            << FourStarSetup([](FourStarSettings& s) { s.banker.groups = " 56789 "; })
            << "您选择了胆组,但没有选择中出胆组数。" << 0 << none << none << QString();
        // Exactly one group hit keeps numbers drawn wholly from 56789 or wholly from 01234: 5^4 +
        // 5^4 = 1250. 0567 hits both groups and drops.
        QTest::newRow("groups: 56789 01234 hit once")
            << FourStarSetup([](FourStarSettings& s) {
                   s.banker.groups = "56789 01234";
                   s.banker.groupCounts = {1};
               })
            << QString() << 1250 << QStringList{"5678", "0123"} << QStringList{"0567"} << QString();
        QTest::newRow("sum 36 kills 9999 only")
            << FourStarSetup([](FourStarSettings& s) { s.sums = {36}; }) << QString() << 9999 << none
            << QStringList{"9999"} << QString();
        // Only the ten numbers with all four digits equal have span 0.
        QTest::newRow("span 0 kills the ten quads")
            << FourStarSetup([](FourStarSettings& s) { s.spans = {0}; }) << QString() << 9990
            << QStringList{"1112"} << QStringList{"0000", "7777"} << QString();
        // There are 5^4 = 625 all-大 numbers, which leaves 9375.
        QTest::newRow("size pattern 大大大大")
            << FourStarSetup([](FourStarSettings& s) { s.size = {"大大大大"}; }) << QString() << 10000 - 625
            << QStringList{"5554"} << QStringList{"5555", "9876"} << QString();
        // Each pattern kills 625 numbers, and the 2^4 = 16 numbers that match both are removed
        // only once.
        QTest::newRow("parity and edge patterns")
            << FourStarSetup([](FourStarSettings& s) {
                   s.parity = {"奇奇奇奇"};
                   s.edge = {"中中中中"};
               })
            << QString() << 10000 - 625 - 625 + 2 * 2 * 2 * 2 << QStringList{"1112"}
            << QStringList{"1357", "2345"} << QString();
        // Road 0120 covers 4 × 3 × 3 × 4 = 144 numbers. The surrounding blanks are ignored.
        QTest::newRow("road box 0120 kills 3150")
            << FourStarSetup([](FourStarSettings& s) { s.roadText = " 0120 "; }) << QString() << 10000 - 4 * 3 * 3 * 4
            << QStringList{"3151"} << QStringList{"3150", "0123", "9489"} << QString();
        // A typed entry is killed when its road pattern occurs anywhere in the box text. 123 gives
        // 120 and 0120 gives 0120, both inside the box, while 36 gives 00, which the box does not
        // hold.
        QTest::newRow("road patterns of typed entries must occur in the box")
            << FourStarSetup([](FourStarSettings& s) {
                   s.typed = "123 0120 36";
                   s.roadText = "0120 2211";
               })
            << QString() << 1 << none << none << "36";
        // A four-digit road pattern can never occur in a three-character text, so all 10000 stay.
        QTest::newRow("a three-character road box kills no four-digit number")
            << FourStarSetup([](FourStarSettings& s) { s.roadText = "012"; }) << QString() << 10000 << none
            << none << QString();
        // Recent numbers kill any candidate they contain. 12345 holds 1234 and 2345 but not 1235.
        QTest::newRow("recent numbers by containment")
            << FourStarSetup([](FourStarSettings& s) { s.recent = "12345 0000"; }) << QString() << 9997
            << QStringList{"1235"} << QStringList{"1234", "2345", "0000"} << QString();
        // A comma does not split typed entries, so 1234,5678 is one entry and comes out unchanged.
        QTest::newRow("typed 1234,5678 stays whole")
            << FourStarSetup([](FourStarSettings& s) { s.typed = "1234,5678"; }) << QString() << 1 << none
            << none << "1234,5678";
        // Typed entries keep their order and duplicates and may be any width. Only the blanks
        // between them disappear.
        QTest::newRow("typed keeps order, repeats, other widths; drops empty entries")
            << FourStarSetup([](FourStarSettings& s) { s.typed = "  9999 123  0000 9999 12345 "; })
            << QString() << 5 << none << none << "9999 123 0000 9999 12345";
        // Sums are taken over whole entries. 999 (27) and 12345 (15) are killed, while 99999 (45)
        // and 1234 (10) stay.
        QTest::newRow("typed entries of other widths are tested whole")
            << FourStarSetup([](FourStarSettings& s) {
                   s.typed = "999 99999 12345 1234";
                   s.sums = {27, 15};
               })
            << QString() << 2 << none << none << "99999 1234";
        // Containment reads the typed text: 123 and 1234 occur in 012345, but 23456 does not.
        QTest::newRow("typed recent containment reads the entry's text")
            << FourStarSetup([](FourStarSettings& s) {
                   s.typed = "123 1234 23456";
                   s.recent = "012345";
               })
            << QString() << 1 << none << none << "23456";
        // 1335 matches 奇奇奇奇. 1a35 has no parity pattern, and a also escapes the one-character 偶.
        QTest::newRow("a non-digit entry escapes the parity kill")
            << FourStarSetup([](FourStarSettings& s) {
                   s.typed = "1a35 1335 a";
                   s.parity = {"奇奇奇奇", "偶"};
               })
            << QString() << 2 << none << none << "1a35 a";
        // Reading a, x, b and c as 0 gives a555 the size pattern 小大大大, and gives x and 0b1c road
        // patterns found in 0010, so all three go.
        QTest::newRow("a non-digit counts as 0 in size, edge and roads")
            << FourStarSetup([](FourStarSettings& s) {
                   s.typed = "a555 x 0b1c";
                   s.size = {"小大大大"};
                   s.roadText = "0010";
               })
            << QString() << 0 << none << none << QString();
        // Line breaks split entries like blanks. 5678 sums to 26 and 1111 to 4, which leaves 1234.
        QTest::newRow("typed line breaks separate entries")
            << FourStarSetup([](FourStarSettings& s) {
                   s.typed = "1234\n5678 1111\n";
                   s.sums = {4, 26};
               })
            << QString() << 1 << none << none << "1234";
        // Combos work on characters, so 1a2 kills entries that hold 1, a and 2 in any order. 12
        // lacks the a and stays.
        QTest::newRow("combos read characters of typed entries")
            << FourStarSetup([](FourStarSettings& s) {
                   s.typed = "1a2 12 a21x";
                   s.combos = "1a2";
               })
            << QString() << 1 << none << none << "12";
    }

    void generation()
    {
        QFETCH(FourStarSetup, setup);
        QFETCH(QString, error);
        QFETCH(int, count);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, killed);
        QFETCH(QString, exact);
        FourStarSettings settings;
        setup(settings);
        // With no typed text, every candidate from 0000 to 9999 is tested.
        const auto outcome = MakeFourStar(settings);
        if (!error.isEmpty()) {
            QVERIFY(!outcome.ok());
            QCOMPARE(q(outcome.error().message), error);
            return;
        }
        QVERIFY2(outcome.ok(), outcome.ok() ? "" : outcome.error().message.c_str());
        const QStringList entries = Entries(outcome->result);
        // A count of -1 skips the size check.
        if (count >= 0)
            QCOMPARE(entries.size(), count);
        for (const auto& number : kept)
            QVERIFY2(entries.contains(number), qPrintable(number + " should stay"));
        for (const auto& number : killed)
            QVERIFY2(!entries.contains(number), qPrintable(number + " should be killed"));
        // An empty exact column means the whole result text is not compared.
        if (!exact.isEmpty())
            QCOMPARE(q(outcome->result), exact);
    }

    // Every candidate is counted once, by the first test that killed it, in test order.
    void killCountsFollowTestOrder()
    {
        // The sums filter kills both 9999 entries and 0000 first, so span 0 finds nothing left.
        // Recent 5678 then takes 5678, which leaves 1234.
        FourStarSettings settings;
        settings.sums = {36, 0};
        settings.spans = {0};
        settings.recent = "5678";
        settings.typed = std::make_optional<std::string>("9999 9999 0000 1234 5678");
        const auto outcome = MakeFourStar(settings);
        QVERIFY(outcome.ok());
        QCOMPARE(q(outcome->result), QStringLiteral("1234"));
        const std::vector<FilterKillCount> expected = {{"和值", 3}, {"跨度", 0}, {"近期开出号", 1}};
        QVERIFY(outcome->kills == expected);
        // The summary drops filters that killed nothing, writes each count after a minus sign, and
        // joins them with a middle dot.
        QCOMPARE(q(KillSummary(outcome->kills)), QStringLiteral("和值 −3 · 近期开出号 −1"));
    }

    void addThreeDigitCombo()
    {
        QCOMPARE(q(*AddThreeDigitCombo("", "1", "2", "3")), QStringLiteral("123"));
        QCOMPARE(q(*AddThreeDigitCombo("123", "4", "0", "9")), QStringLiteral("123 409"));
        const auto incomplete = AddThreeDigitCombo("123", "4", "", "9");
        QVERIFY(!incomplete.ok());
        // An empty digit yields this message instead of a partial combo.
        QCOMPARE(q(incomplete.error().message), QStringLiteral("所选择的数据不完整。"));
    }

    void recentExtractions()
    {
        const std::vector<std::string> draws = {"12345", "——", "92345", "67801", "12345"};
        // Each draw contributes its last or first four digits, with missing results skipped and
        // repeats kept once. 92345 and the second 12345 therefore add nothing to the last-four
        // roads. The first-four texts 1234, 9234 and 6780 give 1201, 0201 and 0120.
        QCOMPARE(q(CollectRecentRoads(draws, FourDigits::Last)), QStringLiteral("2012 1201"));
        QCOMPARE(q(CollectRecentRoads(draws, FourDigits::First)), QStringLiteral("1201 0201 0120"));
        QCOMPARE(q(CollectRecent(draws, FourDigitPositions(FourDigits::Last))),
                 QStringLiteral("2345 7801"));
        QCOMPARE(q(CollectRecent(draws, FourDigitPositions(FourDigits::First))),
                 QStringLiteral("1234 9234 6780"));
        // No draws gives an empty text.
        QCOMPARE(q(CollectRecentRoads({}, FourDigits::Last)), QString());
    }

    void periodCounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("message");
        QTest::addColumn<int>("count"); // -1: no count, the box keeps its text
        // A non-negative integer with its blanks trimmed is a count. 1a, empty text and a lone
        // sign give the message. -5 and 1.5 are accepted without a count, so the box keeps its
        // text.
        QTest::newRow("15") << "15" << false << 15;
        QTest::newRow("0") << "0" << false << 0;
        QTest::newRow("blanks") << " 500 " << false << 500;
        QTest::newRow("1a") << "1a" << true << 0;
        QTest::newRow("empty") << "" << true << 0;
        QTest::newRow("sign only") << "-" << true << 0;
        QTest::newRow("negative") << "-5" << false << -1;
        QTest::newRow("fraction") << "1.5" << false << -1;
    }

    void periodCounts()
    {
        QFETCH(QString, text);
        QFETCH(bool, message);
        QFETCH(int, count);
        const auto parsed = FourStarPeriodCount(s(text));
        QCOMPARE(!parsed.ok(), message);
        if (message) {
            QCOMPARE(q(parsed.error().message), QStringLiteral("请输入正确的期数。"));
            return;
        }
        // value_or(-1) maps the no-count case onto the column's -1.
        QCOMPARE(parsed->value_or(-1), count);
    }

    void settingsJsonRoundTrip()
    {
        FourStarSettings settings;
        // Every field is set, including an empty row and a double blank in combos, and must come
        // back equal.
        settings.rows = {"0123", "", "9", "56789"};
        settings.banker.digits = "12";
        settings.banker.counts = {1, 4};
        settings.banker.countMode = CountMode::Repeated;
        settings.banker.groups = "0369 124578";
        settings.banker.groupCounts = {2};
        settings.combos = "123  456";
        settings.sums = {0, 36};
        settings.spans = {9};
        settings.size = {"大大大大"};
        settings.parity = {"奇偶奇偶"};
        settings.edge = {"中中中中", "边边边边"};
        settings.roadText = "0120 2211";
        settings.recent = "1234 5678";
        settings.typed = "1234,5678";
        const auto back = FourStarSettingsFromJson(FourStarSettingsToJson(settings));
        QVERIFY2(back.ok(), back.ok() ? "" : back.error().message.c_str());
        QVERIFY(*back == settings);
    }

    void settingsJsonErrors_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("error");
        // For four digits, sums stop at 36 and banker counts at 4. Size patterns must have four
        // characters and rows must have four entries.
        QTest::newRow("roads is the three-star key") << R"({"roads": ["0120"]})" << R"(未知的键 "roads")";
        QTest::newRow("compound") << R"({"compound": ""})" << R"(未知的键 "compound")";
        QTest::newRow("sum 37") << R"({"sums": [37]})" << R"(键 "sums"：37 不在 0–36 之间)";
        QTest::newRow("banker count 5") << R"({"bankerCounts": [5]})" << R"(键 "bankerCounts"：5 不在 0–4 之间)";
        QTest::newRow("three-character size") << R"({"size": ["大大大"]})"
                                              << R"(键 "size"："大大大" 不是可选的值)";
        QTest::newRow("roadText not a string") << R"({"roadText": 12})"
                                               << R"(键 "roadText"：应为文本，而不是数字)";
        QTest::newRow("three rows") << R"({"rows": ["1", "2", "3"]})"
                                    << R"(键 "rows"：应为 4 个数字文本组成的数组)";
    }

    void settingsJsonErrors()
    {
        QFETCH(QString, json);
        QFETCH(QString, error);
        const auto parsed = FourStarSettingsFromJson(s(json));
        QVERIFY(!parsed.ok());
        QCOMPARE(q(parsed.error().message), error);
    }

    // The recent-pattern picker.
    void pickerKinds()
    {
        // Only 大小, 奇偶 and 边中 name picker kinds; 012路 has none.
        QCOMPARE(PickerKindOf("大小"), std::optional(PatternKind::Size));
        QCOMPARE(PickerKindOf("奇偶"), std::optional(PatternKind::Parity));
        QCOMPARE(PickerKindOf("边中"), std::optional(PatternKind::Edge));
        QVERIFY(!PickerKindOf("012路"));
        QCOMPARE(q(PickerCaption(PatternKind::Edge)), QStringLiteral("选择边中"));
        const auto patterns = Texts(PickerPatterns(PatternKind::Size));
        // Five positions with two choices each give 2^5 = 32 patterns, ordered with 大 before 小 at
        // each position from the left, running from 大大大大大 to 小小小小小.
        QCOMPARE(patterns.size(), 32);
        QCOMPARE(patterns.mid(0, 4), (QStringList{"大大大大大", "大大大大小", "大大大小大", "大大大小小"}));
        QCOMPARE(patterns.last(), QStringLiteral("小小小小小"));
    }

    void pickerTicksWhatTheBoxHolds()
    {
        QCOMPARE(Texts(PatternsOccurringIn(PatternKind::Size, "大大大大大 小小小小小")),
                 (QStringList{"大大大大大", "小小小小小"}));
        // Plain containment: a pattern spanning two entries counts too.
        QCOMPARE(Texts(PatternsOccurringIn(PatternKind::Parity, "奇奇奇奇奇奇")), QStringList{"奇奇奇奇奇"});
        // An empty box holds no pattern.
        QVERIFY(PatternsOccurringIn(PatternKind::Edge, "").empty());
    }

    void pickerMarksRecentPatterns_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("draws");
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QString>("error");
        // Digits 1–4 read as 小 and 5 as 大, so 12345 gives 小小小小大.
        QTest::newRow("newest 12345, 大小") << "大小" << QStringList{"12345"} << QStringList{"小小小小大"} << QString();
        // Five draws yield only two distinct patterns, each ticked once. 98765 and 56789 give
        // 大大大大大, and the other three give 小小小小大.
        QTest::newRow("five draws, two patterns")
            << "大小" << QStringList{"12345", "01236", "98765", "56789", "43219"}
            << QStringList{"大大大大大", "小小小小大"} << QString();
        QTest::newRow("奇偶") << "奇偶" << QStringList{"13579", "24680"} << QStringList{"奇奇奇奇奇", "偶偶偶偶偶"}
                            << QString();
        // The missing result is passed over and the next draw is used instead.
        QTest::newRow("边中 skips a missing result")
            << "边中" << QStringList{"——", "01789"} << QStringList{"边边边边边"} << QString();
        QTest::newRow("奇偶 passes over a missing result")
            << "奇偶" << QStringList{"——", "12345"} << QStringList{"奇偶奇偶奇"} << QString();
        QTest::newRow("a missing result alone marks nothing")
            << "大小" << QStringList{"——"} << QStringList() << QString();
    }

    void pickerMarksRecentPatterns()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, draws);
        QFETCH(QStringList, ticked);
        QFETCH(QString, error);
        std::vector<std::string> numbers;
        for (const auto& d : draws)
            numbers.push_back(s(d));
        // PickerKindOf is dereferenced directly, which works because every row's kind name is one
        // it accepts.
        const auto marked = MarkRecentPatterns(*PickerKindOf(s(kind)), numbers);
        if (!error.isEmpty()) {
            QVERIFY(!marked.ok());
            QCOMPARE(q(marked.error().message), error);
            return;
        }
        QVERIFY(marked.ok());
        QCOMPARE(Texts(*marked), ticked);
    }

    void pickerPeriods_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("error");
        // Fractions are truncated, so 2.7 gives 2 and 0.5 gives 0. 0.5 then fails the positive
        // check like 0 and -3, while non-numbers and empty text get a different message.
        QTest::newRow("5") << "5" << 5 << QString();
        QTest::newRow("2.7") << "2.7" << 2 << QString();
        QTest::newRow("0") << "0" << 0 << "期数必须大于0。";
        QTest::newRow("0.5") << "0.5" << 0 << "期数必须大于0。";
        QTest::newRow("-3") << "-3" << 0 << "期数必须大于0。";
        QTest::newRow("x") << "x" << 0 << "请输入一个有效的期数。";
        QTest::newRow("empty") << "" << 0 << "请输入一个有效的期数。";
    }

    void pickerPeriods()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QString, error);
        const auto parsed = PickerPeriodCount(s(text));
        if (!error.isEmpty()) {
            QVERIFY(!parsed.ok());
            QCOMPARE(q(parsed.error().message), error);
            return;
        }
        QCOMPARE(*parsed, count);
    }

    void pickerConfirm()
    {
        // No ticked pattern gives nothing. Otherwise the patterns are joined by blanks in the
        // order given.
        QVERIFY(!ConfirmPatterns({}));
        QCOMPARE(q(*ConfirmPatterns({"大大大大大", "小小小小小"})), QStringLiteral("大大大大大 小小小小小"));
    }
};

QTEST_APPLESS_MAIN(TestFourStarMaker)
#include "TestFourStarMaker.moc"
