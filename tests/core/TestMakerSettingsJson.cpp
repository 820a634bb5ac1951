#include "TestSupport.h"
#include "makers/MakerSettingsJson.h"

using namespace qinglan;
using namespace qinglan::makers;

class TestMakerSettingsJson : public QObject
{
    Q_OBJECT

private slots:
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
        const auto settings = ThreeStarSettingsFromJson(R"({
            "rows": ["0", "12", ""], "typed": "123,456", "bankerDigits": "39", "bankerCounts": [0, 3],
            "countMode": "计重", "groups": "01 23", "groupCounts": [1, 8], "sums": [0, 27], "spans": [9],
            "roads": ["012"], "size": ["大小大"], "parity": ["奇偶偶"], "edge": ["边中边"],
            "recent": "123 456", "compound": "1*2*3", "combos": "37", "broken": "0*1*2",
            "shapes": ["组六", "凹形号"]})");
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
        QVERIFY(!FourStarSettingsFromJson(R"({"refill": {"recent": {"periods": 5, "positions": "345"}}})").ok());
        QVERIFY(!FiveStarSettingsFromJson(R"({"refill": {"size": {"periods": 1, "positions": "12345"}}})").ok());
        QVERIFY(!GroupSelectSettingsFromJson(R"({"refill": {}})").ok());

        QVERIFY(!q(ThreeStarSettingsToJson(ThreeStarSettings())).contains("refill"));
        ThreeStarSettings three;
        three.refill["recent"] = {30, "345"};
        QVERIFY(*ThreeStarSettingsFromJson(ThreeStarSettingsToJson(three)) == three);
    }

    void badFilesNameTheKey_data()
    {
        QTest::addColumn<bool>("threeStar");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("unknown key") << false << R"({"sum": [1]})"
                                     << "\"sum\"";
        QTest::newRow("three-star key in two-star") << false << R"({"shapes": []})"
                                                    << "\"shapes\"";
        QTest::newRow("wrong type") << false << R"({"sums": "1"})"
                                    << "\"sums\"";
        QTest::newRow("sum out of range") << false << R"({"sums": [19]})"
                                          << "\"sums\"";
        QTest::newRow("three-star sum 27 is fine, 28 is not") << true << R"({"sums": [27, 28]})"
                                                              << "28";
        QTest::newRow("a sum far beyond any range") << false << R"({"sums": [0, 1e60, 26]})"
                                                    << "\"sums\"";
        QTest::newRow("fraction") << true << R"({"spans": [1.5]})"
                                  << "\"spans\"";
        QTest::newRow("banker count above width") << false << R"({"bankerCounts": [3]})"
                                                  << "\"bankerCounts\"";
        QTest::newRow("group count 0") << true << R"({"groupCounts": [0]})"
                                       << "\"groupCounts\"";
        QTest::newRow("count mode") << true << R"({"countMode": "计"})"
                                    << "\"countMode\"";
        QTest::newRow("road of the wrong width") << true << R"({"roads": ["01"]})"
                                                 << "\"roads\"";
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
                                       << "object";
        QTest::newRow("broken JSON") << true << "{\"sums\": [1,}"
                                     << "line 1";
        QTest::newRow("key twice") << true << R"({"sums": [1], "sums": [2]})"
                                   << "twice";
        QTest::newRow("empty file") << false << ""
                                    << "end";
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
        const auto three = ThreeStarSettingsFromJson(R"({"spans": [1e0, 2.0, 30e-1], "bankerCounts": [-0]})");
        QVERIFY2(three.ok(), three.ok() ? "" : three.error().message.c_str());
        QVERIFY((three->spans == std::set<int>{1, 2, 3}));
        QVERIFY((three->banker.counts == std::set<int>{0}));
        QVERIFY(!TwoStarSettingsFromJson(R"({"sums": [-1.5e2]})").ok());
        QVERIFY(!TwoStarSettingsFromJson(R"({"recent": "\ud83d"})").ok());
    }

    // A hostile file is refused with a message, never with an exception or a crash.
    void hostileFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("nested too deeply") << QByteArray("{\"recent\": ") + QByteArray(200, '[') +
                                                  QByteArray(200, ']') + "}"
                                           << "nested too deeply";
        QTest::newRow("key twice in a nested object")
            << QByteArray(R"({"refill": {"recent": {"periods": 1}, "recent": {"periods": 2}}})") << "twice";
        QByteArray manyKeys = "{\"refill\": {";
        for (int n = 0; n < 5000; ++n)
            manyKeys += "\"k" + QByteArray::number(n) + "\": 0, ";
        QTest::newRow("an object of thousands of keys") << manyKeys + "\"end\": 0}}" << "more than 1000 keys";
        QTest::newRow("number beyond a double") << QByteArray(R"({"sums": [1e999]})") << "1e999";
        QTest::newRow("text after the object") << QByteArray(R"({"sums": []} {})") << "line 1";
        QTest::newRow("a comment") << QByteArray("{\n// sums\n}") << "line 2";
        QTest::newRow("bytes that are no UTF-8") << QByteArray("{\"recent\": \"\xff\xfe\"}") << "line 1";
        QTest::newRow("a NUL byte") << QByteArray("{\"recent\": \"\0\"}", 15) << "line 1";
        QTest::newRow("a string without its end") << QByteArray("{\"recent\": \"") + QByteArray(1 << 20, 'x') << "line 1";
        QTest::newRow("cut off") << QByteArray("{\"recent\": \"12") << "line 1";
        // A key or a value of a megabyte is quoted by its start only.
        const QByteArray mega(1 << 20, 'k');
        QTest::newRow("unknown key of a megabyte") << "{\"" + mega + "\": 1}" << "unknown key \"kkk";
        QTest::newRow("key of a megabyte twice") << "{\"" + mega + "\": 1, \"" + mega + "\": 1}" << "twice";
        QTest::newRow("digits of a megabyte") << "{\"bankerDigits\": \"" + mega + "\"}" << "no digit";
        QTest::newRow("count mode of a megabyte") << "{\"countMode\": \"" + mega + "\"}" << "\"countMode\"";
        QTest::newRow("choice of a megabyte") << "{\"size\": [\"" + mega + "\"]}" << "not one of the choices";
        QTest::newRow("refill box of a megabyte") << "{\"refill\": {\"" + mega + "\": {}}}" << "no box";
        QTest::newRow("refill member of a megabyte")
            << "{\"refill\": {\"recent\": {\"" + mega + "\": 1}}}" << "unknown member";
        QTest::newRow("refill positions of a megabyte")
            << "{\"refill\": {\"recent\": {\"periods\": 1, \"positions\": \"" + mega + "\"}}}" << "choices";
        QTest::newRow("a literal of a megabyte") << "{\"recent\": " + mega + "}" << "last read";
    }
    void hostileFilesAreRefused()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, mentions);
        const auto result = TwoStarSettingsFromJson(json.toStdString());
        QVERIFY(!result.ok());
        QVERIFY2(q(result.error().message).contains(mentions), result.error().message.c_str());
        // The message is shown in a box: it quotes no more than a line of the file, and of a key or
        // a value no more than 64 characters and a "…".
        QVERIFY2(result.error().message.size() < 1000, result.error().message.c_str());
        const QString message = q(result.error().message);
        for (const QChar mark : {QChar('"'), QChar('\'')}) {
            const QStringList pieces = message.split(mark);
            for (qsizetype i = 1; i < pieces.size(); i += 2)
                QVERIFY2(pieces[i].size() <= 65, qPrintable(message));
        }
    }

    // Nesting up to the bound is read; the error is then about the key, not the depth.
    void deepButBoundedNestingIsRead()
    {
        const auto result = TwoStarSettingsFromJson(QByteArray("{\"recent\": ").append(QByteArray(60, '['))
                                                        .append(QByteArray(60, ']'))
                                                        .append('}')
                                                        .toStdString());
        QVERIFY(!result.ok());
        QVERIFY2(q(result.error().message).contains("\"recent\": expected a string"), result.error().message.c_str());
    }
};

QTEST_APPLESS_MAIN(TestMakerSettingsJson)
#include "TestMakerSettingsJson.moc"
