/*
 * Tests that each maker's settings load from and save to JSON, and that bad or oversized files are
 * refused with a message naming the key or the place. Each loader returns a result that either
 * holds settings or an error whose message the tests match by substring. The helpers in the
 * anonymous namespace build test files: LoadError picks a loader by maker name, while ListFile,
 * Numbers and Patterns write lists of every allowed choice. TypedBase writes every number of a
 * width as a typed base. The tests cover round trips, refill records, malformed and hostile texts,
 * the bounds on lists and lengths, and how far memory grows while a 16 MB file is read.
 */
#include "EndlessInput.h"
#include "TestSupport.h"
#include "makers/MakerSettingsJson.h"
#include "model/FiveStarAttributes.h"

using namespace qinglan;
using namespace qinglan::makers;


namespace {

// The makers by the tool's names; the error of loading the text into that maker's settings.
std::optional<std::string> LoadError(const QString& maker, const std::string& text)
{
    // Turns any loader's result into an optional message, empty on success. This lets one return
    // type serve all five settings types.
    const auto error = [](const auto& result) {
        return result.ok() ? std::nullopt : std::optional<std::string>(result.error().message);
    };
    if (maker == "2x")
        return error(TwoStarSettingsFromJson(text));
    if (maker == "3x")
        return error(ThreeStarSettingsFromJson(text));
    if (maker == "4x")
        return error(FourStarSettingsFromJson(text));
    if (maker == "5x")
        return error(FiveStarSettingsFromJson(text));
    // Any other name, such as the "zx" rows of the bounds test, loads group-select settings.
    return error(GroupSelectSettingsFromJson(text));
}

// Wraps the UTF-8 bytes in double quotes with no escaping. Only texts without quotes or
// backslashes make valid JSON strings here.
QByteArray Quote(const QString& text)
{
    return "\"" + text.toUtf8() + "\"";
}

// {"key": [values…]} with the values written as they are.
QByteArray ListFile(const char* key, const QList<QByteArray>& values)
{
    // The values are joined by ", " unchanged, so strings must arrive already quoted. For example,
    // key "sums" with values 0 and 1 gives {"sums": [0, 1]}.
    return "{\"" + QByteArray(key) + "\": [" + values.join(", ") + "]}";
}

// Both ends are included: Numbers(0, 18) gives 19 values.
QList<QByteArray> Numbers(int low, int high)
{
    QList<QByteArray> values;
    for (int n = low; n <= high; ++n)
        values << QByteArray::number(n);
    return values;
}

// Every pattern of the width written with the classes' characters (e.g. "大小").
QList<QByteArray> Patterns(const QStringList& classes, int width)
{
    // Starts from one empty pattern and extends each pattern by every class on each step, so the
    // count is classes to the power of width. Two classes of width 3 give 8 patterns and three
    // classes of width 2 give 9. The order follows the class list: 大大, 大小, 小大, 小小.
    QStringList patterns{QString()};
    for (int i = 0; i < width; ++i) {
        QStringList longer;
        for (const auto& pattern : patterns) {
            for (const auto& c : classes)
                longer << pattern + c;
        }
        patterns = longer;
    }
    QList<QByteArray> quoted;
    for (const auto& pattern : patterns)
        quoted << Quote(pattern);
    return quoted;
}

// Every number of the width, blank-separated, and `extra` more.
QByteArray TypedBase(int width, int extra)
{
    // space becomes 10 to the power of width, the count of numbers of that width; for width 3 it
    // is 1000.
    int space = 1;
    for (int i = 0; i < width; ++i)
        space *= 10;
    QByteArray text;
    // Numbers are zero-padded to the width, and every tenth one ends a line while the rest end
    // with a blank. With extra set to 1, the loop wraps and writes 0…0 a second time, so that
    // number is repeated.
    for (int n = 0; n < space + extra; ++n)
        text += QByteArray::number(n % space).rightJustified(width, '0') + (n % 10 == 9 ? "\r\n" : " ");
    // The line breaks are turned into \r\n escapes, because JSON forbids raw control characters
    // inside a string.
    return "{\"typed\": \"" + text.replace("\r\n", "\\r\\n") + "\"}";
}

} // namespace

class TestMakerSettingsJson : public QObject
{
    Q_OBJECT

private slots:
    // An empty object, with or without blanks inside, loads as default-constructed settings.
    void absentKeysKeepTheInitialState()
    {
        const auto two = TwoStarSettingsFromJson("{}");
        QVERIFY(two.ok());
        QVERIFY(*two == TwoStarSettings());
        const auto three = ThreeStarSettingsFromJson(" { } ");
        QVERIFY(three.ok());
        QVERIFY(*three == ThreeStarSettings());
    }

    void everyKeyIsRead()
    {
        // One file that sets every key the three-star loader reads; "计重" must come back as
        // CountMode::Repeated.
        const auto settings = ThreeStarSettingsFromJson(R"({
            "rows": ["0", "12", ""], "typed": "123,456", "bankerDigits": "39", "bankerCounts": [0, 3],
            "countMode": "计重", "groups": "01 23", "groupCounts": [1, 8], "sums": [0, 27], "spans": [9],
            "roads": ["012"], "size": ["大小大"], "parity": ["奇偶偶"], "edge": ["边中边"],
            "recent": "123 456", "compound": "1*2*3", "combos": "37", "broken": "0*1*2",
            "shapes": ["组六", "凹形号"]})");
        // The ternary reads error() only when loading failed.
        QVERIFY2(settings.ok(), settings.ok() ? "" : settings.error().message.c_str());
        QCOMPARE(q(settings->rows[1]), QString("12"));
        QCOMPARE(q(settings->typed.value_or("-")), QString("123,456"));
        QVERIFY(settings->banker.countMode == CountMode::Repeated);
        QVERIFY((settings->banker.groupCounts == std::set<int>{1, 8}));
        QVERIFY((settings->spans == std::set<int>{9}));
        QCOMPARE(settings->shapes.size(), std::size_t{2});
        // Written and read back, the settings are the same.
        const auto again = ThreeStarSettingsFromJson(ThreeStarSettingsToJson(*settings));
        QVERIFY(again.ok());
        QVERIFY(*again == *settings);
    }

    void twoStarRoundTrip()
    {
        TwoStarSettings settings;
        settings.rows = {"5", "0123"};
        settings.banker.digits = "5";
        settings.banker.counts = {0, 2};
        settings.sums = {18};
        settings.roads = {"00", "22"};
        settings.size = {"大小"};
        // The recent text holds a quote, a backslash, a Chinese character and a line break, so
        // writing must escape them for the read-back to compare equal.
        settings.recent = "12 \"quoted\" \\ 中\n";
        settings.compound = "12*34";
        const auto again = TwoStarSettingsFromJson(TwoStarSettingsToJson(settings));
        QVERIFY(again.ok());
        QVERIFY(*again == settings);
    }

    // An extraction records how it filled its box; the record survives saving and loading, and a
    // file without one is written as before.
    void refillRoundTrip()
    {
        FiveStarSettings five;
        five.size = "大大大大大";
        // A refill record holds a period count and a positions text, as read back below through
        // .periods and .positions; here the positions are left empty.
        five.refill["size"] = {1, ""};
        five.refill["pairSums"] = {200, ""};
        const std::string written = FiveStarSettingsToJson(five);
        QVERIFY(q(written).contains("\"refill\""));
        const auto again = FiveStarSettingsFromJson(written);
        QVERIFY2(again.ok(), again.ok() ? "" : again.error().message.c_str());
        QVERIFY(*again == five);

        const auto four = FourStarSettingsFromJson(
            R"({"refill": {"roadText": {"periods": 15, "positions": "1234"}, "recent": {"periods": 500}}})");
        QVERIFY(four.ok());
        QCOMPARE(four->refill.at("roadText").periods, 15);
        QCOMPARE(q(four->refill.at("roadText").positions), QString("1234"));
        QVERIFY(*FourStarSettingsFromJson(FourStarSettingsToJson(*four)) == *four);
        // Positions "345" are refused for a four-star refill but accepted for the three-star one
        // below.
        QVERIFY(!FourStarSettingsFromJson(R"({"refill": {"recent": {"periods": 5, "positions": "345"}}})").ok());
        // A five-star size refill with empty positions round-trips above; giving it positions
        // makes the load fail.
        QVERIFY(!FiveStarSettingsFromJson(R"({"refill": {"size": {"periods": 1, "positions": "12345"}}})").ok());
        // Group-select settings refuse the refill key, even when its object is empty.
        QVERIFY(!GroupSelectSettingsFromJson(R"({"refill": {}})").ok());

        // When there are no refill records, the key is left out of the written file altogether.
        QVERIFY(!q(ThreeStarSettingsToJson(ThreeStarSettings())).contains("refill"));
        ThreeStarSettings three;
        three.refill["recent"] = {30, "345"};
        QVERIFY(*ThreeStarSettingsFromJson(ThreeStarSettingsToJson(three)) == three);
    }

    void badFilesNameTheKey_data()
    {
        // Each row picks the three- or two-star loader, gives the file, and names a text the
        // message must contain.
        QTest::addColumn<bool>("threeStar");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("unknown key") << false << R"({"sum": [1]})"
                                     << "\"sum\"";
        QTest::newRow("three-star key in two-star") << false << R"({"shapes": []})"
                                                    << "\"shapes\"";
        QTest::newRow("wrong type") << false << R"({"sums": "1"})"
                                    << "\"sums\"";
        // Two digits sum to at most 18, so 19 is out of the two-star range; the three-star range
        // ends at 27.
        QTest::newRow("sum out of range") << false << R"({"sums": [19]})"
                                          << "\"sums\"";
        QTest::newRow("three-star sum 27 is fine, 28 is not") << true << R"({"sums": [27, 28]})"
                                                              << "28";
        // A value far beyond int range is still reported under its key rather than failing as an
        // overflow elsewhere.
        QTest::newRow("a sum far beyond any range") << false << R"({"sums": [0, 1e60, 26]})"
                                                    << "\"sums\"";
        // A fraction is refused, while whole values written as 2.0 or 30e-1 load (see jsonTexts).
        QTest::newRow("fraction") << true << R"({"spans": [1.5]})"
                                  << "\"spans\"";
        // Two-star banker counts can be 0, 1 or 2, so 3 exceeds the width.
        QTest::newRow("banker count above width") << false << R"({"bankerCounts": [3]})"
                                                  << "\"bankerCounts\"";
        QTest::newRow("group count 0") << true << R"({"groupCounts": [0]})"
                                       << "\"groupCounts\"";
        QTest::newRow("count mode") << true << R"({"countMode": "计"})"
                                    << "\"countMode\"";
        QTest::newRow("road of the wrong width") << true << R"({"roads": ["01"]})"
                                                 << "\"roads\"";
        // Road digits run from 0 to 2 only.
        QTest::newRow("road digit 3") << false << R"({"roads": ["03"]})"
                                      << "\"roads\"";
        QTest::newRow("size pattern of parity") << false << R"({"size": ["奇偶"]})"
                                                << "\"size\"";
        QTest::newRow("unknown shape") << true << R"({"shapes": ["组七"]})"
                                       << "\"shapes\"";
        QTest::newRow("rows of the wrong count") << true << R"({"rows": ["1", "2"]})"
                                                 << "\"rows\"";
        QTest::newRow("row with a letter") << false << R"({"rows": ["1a", "2"]})"
                                           << "\"rows\"";
        QTest::newRow("banker digits with a blank") << false << R"({"bankerDigits": "1 2"})"
                                                    << "\"bankerDigits\"";
        QTest::newRow("not an object") << false << R"(["rows"])"
                                       << "JSON 对象";
        // The column is 1-based. Counting the characters of {"sums": [1,}, the '}' stands at
        // column 13.
        QTest::newRow("broken JSON") << true << "{\"sums\": [1,}"
                                     << "第 1 行第 13 列）：此处不应有 '}'";
        QTest::newRow("a value where a key stands") << true << "{\"sums\": [1], 2: 3}"
                                                    << "此处不应有数字";
        QTest::newRow("key twice") << true << R"({"sums": [1], "sums": [2]})"
                                   << "两次";
        QTest::newRow("empty file") << false << ""
                                    << "提前结束";
        // Refill records only fill boxes that an extraction fills, and sums is not one of them.
        QTest::newRow("refill of a box no button fills") << true << R"({"refill": {"sums": {"periods": 1}}})"
                                                         << "\"sums\"";
        QTest::newRow("refill without periods") << false << R"({"refill": {"recent": {"positions": "45"}}})"
                                                << "periods";
        QTest::newRow("refill periods negative") << false << R"({"refill": {"recent": {"periods": -1}}})"
                                                 << "refill.recent.periods";
        QTest::newRow("refill positions not ascending") << true
                                                        << R"({"refill": {"recent": {"periods": 5, "positions": "543"}}})"
                                                        << "refill.recent.positions";
        QTest::newRow("refill member unknown") << true << R"({"refill": {"recent": {"periods": 5, "days": 2}}})"
                                               << "\"days\"";
    }
    void badFilesNameTheKey()
    {
        QFETCH(bool, threeStar);
        QFETCH(QString, json);
        QFETCH(QString, mentions);
        const std::string text = s(json);
        // Empty means the load succeeded, so the check below depends on a refusal never carrying
        // an empty message.
        const auto messageOf = [](const auto& result) {
            return result.ok() ? std::string() : result.error().message;
        };
        const std::string message =
            threeStar ? messageOf(ThreeStarSettingsFromJson(text)) : messageOf(TwoStarSettingsFromJson(text));
        QVERIFY2(!message.empty(), "the file should be refused");
        QVERIFY2(q(message).contains(mentions), message.c_str());
    }

    // What JSON allows beyond what the program writes: escapes, numbers in any notation.
    void jsonTexts()
    {
        const auto two = TwoStarSettingsFromJson(R"({"recent": "\u4e2d\ud83d\ude00\n\/"})");
        QVERIFY2(two.ok(), two.ok() ? "" : two.error().message.c_str());
        QCOMPARE(q(two->recent), QString("中😀\n/"));
        // Exponent notation and trailing .0 are accepted when the value is whole; -0 counts as 0.
        const auto three = ThreeStarSettingsFromJson(R"({"spans": [1e0, 2.0, 30e-1], "bankerCounts": [-0]})");
        QVERIFY2(three.ok(), three.ok() ? "" : three.error().message.c_str());
        QVERIFY((three->spans == std::set<int>{1, 2, 3}));
        QVERIFY((three->banker.counts == std::set<int>{0}));
        // -1.5e2 is the whole number -150, but it is below every sum, so the load fails.
        QVERIFY(!TwoStarSettingsFromJson(R"({"sums": [-1.5e2]})").ok());
        // A lone high surrogate with no low half is refused.
        QVERIFY(!TwoStarSettingsFromJson(R"({"recent": "\ud83d"})").ok());
    }

    // A hostile file is refused with a message, never with an exception or a crash.
    void hostileFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("mentions");
        // 200 nested arrays go past the depth bound; deepButBoundedNestingIsRead shows that 60
        // levels pass.
        QTest::newRow("nested too deeply") << QByteArray("{\"recent\": ") + QByteArray(200, '[') +
                                                  QByteArray(200, ']') + "}"
                                           << "嵌套太深";
        QTest::newRow("key twice in a nested object")
            << QByteArray(R"({"refill": {"recent": {"periods": 1}, "recent": {"periods": 2}}})") << "两次";
        QByteArray manyKeys = "{\"refill\": {";
        for (int n = 0; n < 5000; ++n)
            manyKeys += "\"k" + QByteArray::number(n) + "\": 0, ";
        // The refill object is refused once it reaches its 65th member, long before all 5000 are
        // read.
        QTest::newRow("a box's object of thousands of keys") << manyKeys + "\"end\": 0}}" << "\"refill\" 多于 64 个值";
        QByteArray manyTopKeys = "{";
        for (int n = 0; n < 5000; ++n)
            manyTopKeys += "\"k" + QByteArray::number(n) + "\": 0, ";
        QTest::newRow("an object of thousands of keys") << manyTopKeys + "\"end\": 0}" << "多于 1000 个键";
        // 1e999 overflows a double, and the message quotes the literal.
        QTest::newRow("number beyond a double") << QByteArray(R"({"sums": [1e999]})") << "1e999";
        QTest::newRow("text after the object") << QByteArray(R"({"sums": []} {})") << "第 1 行";
        QTest::newRow("a comment") << QByteArray("{\n// sums\n}") << "第 2 行";
        QTest::newRow("bytes that are no UTF-8") << QByteArray("{\"recent\": \"\xff\xfe\"}") << "第 1 行";
        // The length 15 is passed explicitly so that the NUL byte stays in the array: {"recent":
        // "\0"} is 15 bytes long.
        QTest::newRow("a NUL byte") << QByteArray("{\"recent\": \"\0\"}", 15) << "第 1 行";
        // A string without its end, shorter than a box is given: the parser finds it.
        QTest::newRow("a string without its end") << QByteArray("{\"recent\": \"") + QByteArray(16 * 1024, 'x') << "第 1 行";
        QTest::newRow("cut off") << QByteArray("{\"recent\": \"12") << "第 1 行";
        // A key of a megabyte, or a value as long as a box is given (16 KB), is quoted by its start only.
        const QByteArray mega(1 << 20, 'k');
        const QByteArray box(16 * 1024, 'k');
        // The message quotes only the start of the key, "kkk…", not the whole megabyte.
        QTest::newRow("unknown key of a megabyte") << "{\"" + mega + "\": 1}" << "未知的键 \"kkk";
        QTest::newRow("key of a megabyte twice") << "{\"" + mega + "\": 1, \"" + mega + "\": 1}" << "两次";
        QTest::newRow("digits of 16 KB") << "{\"bankerDigits\": \"" + box + "\"}" << "不是数字的字符";
        QTest::newRow("count mode of 16 KB") << "{\"countMode\": \"" + box + "\"}" << "\"countMode\"";
        QTest::newRow("choice of 16 KB") << "{\"size\": [\"" + box + "\"]}" << "不是可选的值";
        QTest::newRow("refill box of 16 KB") << "{\"refill\": {\"" + box + "\": {}}}" << "不是提取能填的框";
        QTest::newRow("refill member of 16 KB")
            << "{\"refill\": {\"recent\": {\"" + box + "\": 1}}}" << "未知的成员";
        QTest::newRow("refill positions of 16 KB")
            << "{\"refill\": {\"recent\": {\"periods\": 1, \"positions\": \"" + box + "\"}}}" << "可选的值";
        // Past what a box is given, the length alone refuses a value, wherever it stands.
        QTest::newRow("digits of a megabyte") << "{\"bankerDigits\": \"" + mega + "\"}" << "\"bankerDigits\" 长于 16 KB";
        QTest::newRow("refill box of a megabyte") << "{\"refill\": {\"" + mega + "\": {}}}" << "\"refill\" 长于 16 KB";
        // An unquoted word of a megabyte is refused as text the parser did not expect, quoted from
        // its start.
        QTest::newRow("a literal of a megabyte") << "{\"recent\": " + mega + "}" << "读到 'kkk";
    }
    void hostileFilesAreRefused()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, mentions);
        // Every hostile row goes through the two-star loader.
        const auto result = TwoStarSettingsFromJson(json.toStdString());
        QVERIFY(!result.ok());
        QVERIFY2(q(result.error().message).contains(mentions), result.error().message.c_str());
        // The message is shown in a box: it quotes no more than a line of the file, and of a key or
        // a value no more than 64 characters and a "…".
        QVERIFY2(result.error().message.size() < 1000, result.error().message.c_str());
        const QString message = q(result.error().message);
        // Splitting on each quote mark puts the quoted parts at the odd indexes. For example, 未知的键
        // "kkk…" splits into three pieces, and piece 1 is the key with its "…".
        for (const QChar mark : {QChar('"'), QChar('\'')}) {
            const QStringList pieces = message.split(mark);
            for (qsizetype i = 1; i < pieces.size(); i += 2)
                QVERIFY2(pieces[i].size() <= 65, qPrintable(message));
        }
    }

    // A file holds no more than a window shows: each list at most its choices, a typed base at
    // most the maker's whole space. A list of all its choices loads; one value more (which can
    // only be a repeat) is refused with the key named, as is a bet more than the space.
    void listsAndTypedBasesAreBounded_data()
    {
        // Each row gives the maker, a file listing every allowed value, the same file with the
        // first value repeated, and the message for the longer one.
        QTest::addColumn<QString>("maker");
        QTest::addColumn<QByteArray>("all");
        QTest::addColumn<QByteArray>("oneMore");
        QTest::addColumn<QString>("says");
        // values is taken by copy, so all is written before the repeat is appended to the list.
        const auto row = [](const QString& maker, const char* key, QList<QByteArray> values, const QString& says) {
            const QByteArray all = ListFile(key, values);
            values << values.first();
            QTest::addRow("%s %s", qPrintable(maker), key) << maker << all << ListFile(key, values) << says;
        };
        const QStringList widths{"2x", "3x", "4x", "5x"};
        for (int width = 2; width <= 5; ++width) {
            const QString maker = widths[width - 2];
            const auto count = [](int n) { return QString(" 多于 %1 个值").arg(n); };
            // For width 2, the sums are 0 to 18, which is 19 values. The repeat makes 20, and the
            // message must say "多于 19 个值".
            row(maker, "sums", Numbers(0, 9 * width), "\"sums\"" + count(9 * width + 1));
            row(maker, "spans", Numbers(0, 9), "\"spans\"" + count(10));
            row(maker, "bankerCounts", Numbers(0, width), "\"bankerCounts\"" + count(width + 1));
            row(maker, "groupCounts", Numbers(1, 8), "\"groupCounts\"" + count(8));
            // Size, parity and edge rows are built for widths 2 to 4 with 2^width patterns each,
            // and roads only for widths 2 and 3, with 3^2 = 9 and 3^3 = 27.
            if (width < 5) {
                row(maker, "size", Patterns({"大", "小"}, width), "\"size\"" + count(1 << width));
                row(maker, "parity", Patterns({"奇", "偶"}, width), "\"parity\"" + count(1 << width));
                row(maker, "edge", Patterns({"边", "中"}, width), "\"edge\"" + count(1 << width));
            }
            if (width < 4) {
                const int roads = width == 2 ? 9 : 27;
                row(maker, "roads", Patterns({"0", "1", "2"}, width), "\"roads\"" + count(roads));
            }
            // The text is "1" followed by width zeros, so width 3 gives 1000, the same space
            // TypedBase counts.
            const int space = QString("1%1").arg(QString(width, '0')).toInt();
            QTest::addRow("%s typed", qPrintable(maker))
                << maker << TypedBase(width, 0) << TypedBase(width, 1) << QString("\"typed\" 多于 %1 注").arg(space);
            // Blanks alone hold no bet but still make a box too long to show.
            const QByteArray blanks(space * (width + 3), ' ');
            // The all-blank text of exactly space × (width + 3) bytes loads, and one blank more is
            // refused. For width 3 that is 6000 and 6001 bytes.
            QTest::addRow("%s typed blanks", qPrintable(maker))
                << maker << "{\"typed\": \"" + blanks + "\"}" << "{\"typed\": \"" + blanks + " \"}"
                << QString("\"typed\" 长于 %1 字节").arg(space * (width + 3));
        }
        QList<QByteArray> shapes;
        // The message fixes the three-star shape list at 12 names.
        for (const auto& shape : ThreeStarShapes())
            shapes << Quote(q(shape.name));
        row("3x", "shapes", shapes, "\"shapes\" 多于 12 个值");
        QList<QByteArray> fiveShapes;
        for (const auto& shape : kFiveStarShapes)
            fiveShapes << Quote(q(shape.column));
        row("5x", "fiveShapes", fiveShapes, "\"fiveShapes\" 多于 8 个值");
        QList<QByteArray> groupKinds;
        for (const auto kind : kFiveStarGroupKinds)
            groupKinds << Quote(q(kind));
        row("5x", "groupKinds", groupKinds, "\"groupKinds\" 多于 7 个值");
        row("zx", "kinds", {Quote("组三"), Quote("组六")}, "\"kinds\" 多于 2 个值");
        // Group-select sums run from 1 to 26.
        row("zx", "sums", Numbers(1, 26), "\"sums\" 多于 26 个值");
        row("zx", "spans", Numbers(0, 9), "\"spans\" 多于 10 个值");
        row("zx", "bankerCounts", Numbers(0, 3), "\"bankerCounts\" 多于 4 个值");
        row("zx", "groupCounts", Numbers(1, 8), "\"groupCounts\" 多于 8 个值");
        // A text box of the file longer than a box is given: 16 KB.
        QTest::addRow("4x combos of more than 16 KB")
            << "4x" << "{\"combos\": \"" + QByteArray(16 * 1024, '1') + "\"}"
            << "{\"combos\": \"" + QByteArray(16 * 1024 + 1, '1') + "\"}" << "\"combos\" 长于 16 KB";
        QTest::addRow("3x recent of more than 16 KB")
            << "3x" << "{\"recent\": \"" + QByteArray(16 * 1024, '1') + "\"}"
            << "{\"recent\": \"" + QByteArray(16 * 1024 + 1, '1') + "\"}" << "\"recent\" 长于 16 KB";
    }
    void listsAndTypedBasesAreBounded()
    {
        QFETCH(QString, maker);
        QFETCH(QByteArray, all);
        QFETCH(QByteArray, oneMore);
        QFETCH(QString, says);
        // The full list must load without error, and the list with one repeat must be refused with
        // the expected text.
        const auto accepted = LoadError(maker, all.toStdString());
        QVERIFY2(!accepted, accepted ? accepted->c_str() : "");
        const auto refused = LoadError(maker, oneMore.toStdString());
        QVERIFY(refused);
        QVERIFY2(q(*refused).contains(says), refused->c_str());
    }

    // A file of 16 MB, the most that is read, holding millions of values or one huge typed base:
    // refused at the first value too many, without building the document first.
    void hugeFilesAreRefusedAsRead_data()
    {
        QTest::addColumn<QString>("maker");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("says");
        // The limit is 16 MB less 64 bytes, which leaves room for the closing brackets.
        const int bytes = 16 * 1024 * 1024 - 64;
        QByteArray sums = "{\"sums\": [";
        sums.reserve(bytes + 16);
        while (sums.size() < bytes)
            sums += "1,";
        // The message names the two-star bound of 19 sums, so reading stops at the 20th value.
        QTest::newRow("5.6 million sums") << "2x" << sums + "1]}" << "\"sums\" 多于 19 个值";
        QByteArray typed = "{\"typed\": \"";
        typed.reserve(bytes + 16);
        while (typed.size() < bytes)
            typed += "12345 ";
        // 800000 bytes is space × (width + 3) for five stars: 100000 × 8.
        QTest::newRow("16 MB typed base") << "5x" << typed + "\"}" << "\"typed\" 长于 800000 字节";
        QByteArray nested = "{\"refill\": [";
        while (nested.size() < bytes)
            nested += "[1],";
        // Refill is given as a list of lists here and is refused when it passes 64 values.
        QTest::newRow("4 million nested lists") << "3x" << nested + "[1]]}" << "\"refill\" 多于 64 个值";
    }
    void hugeFilesAreRefusedAsRead()
    {
        QFETCH(QString, maker);
        QFETCH(QByteArray, json);
        QFETCH(QString, says);
        const std::string text = json.toStdString();
        // The QByteArray is cleared before measuring, so only the std::string copy of the text
        // stays alive during the load.
        json.clear();
        std::optional<std::string> error;
        // The load runs inside PeakGrowthMb, and its return value must stay under 20 below.
        const long growth = PeakGrowthMb([&] { error = LoadError(maker, text); });
        QVERIFY(error);
        QVERIFY2(q(*error).contains(says), error->c_str());
        // The text itself is 16 MB; the library holds a string token as a copy at most.
        QVERIFY2(growth < 20, qPrintable(QStringLiteral("%1 MB").arg(growth)));
    }

    // Nesting up to the bound is read; the error is then about the key, not the depth.
    void deepButBoundedNestingIsRead()
    {
        // 60 levels pass the depth bound, so the refusal comes from the key's type check: recent
        // should be text.
        const auto result = TwoStarSettingsFromJson(QByteArray("{\"recent\": ").append(QByteArray(60, '['))
                                                        .append(QByteArray(60, ']'))
                                                        .append('}')
                                                        .toStdString());
        QVERIFY(!result.ok());
        QVERIFY2(q(result.error().message).contains("\"recent\"：应为文本"), result.error().message.c_str());
    }
};

QTEST_APPLESS_MAIN(TestMakerSettingsJson)
#include "TestMakerSettingsJson.moc"
