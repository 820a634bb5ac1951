/*
 * Checks that each settings fixture in the test data folder loads into exactly the value a builder
 * function here produces, and saves back to the same bytes. The data slot lists the seven file
 * names. The test slot picks the builder and the matching FromJson/ToJson pair by name and hands
 * them to CheckFile. CheckFile reads the file, loads it, compares the result with the built value
 * and saves it again for a byte comparison. The builders favour edge values such as empty strings,
 * doubled blanks, zero or large counts and typed text full of characters that need escaping.
 */
#include "TestPaths.h"
#include "TestSupport.h"
#include "makers/MakerSettingsJson.h"

#include <QFile>

using namespace qinglan;
using namespace qinglan::makers;

// Settings files as "保存设置…" writes them, kept in tests/data/settings/: users hold files like
// these, so each must load to the settings it was saved from and save again byte for byte.
namespace {

// The macro is a string literal, so the folder path is joined at compile time. ReadFixture appends
// the bare file name, so the trailing slash is required.
const QString kFolder = QStringLiteral(QINGLAN_TEST_DATA_DIR "/settings/");

// Text a user may type into a box: Chinese, quotes, a backslash, line breaks, a tab, a slash and
// a character outside the basic plane.
const std::string kTypedText = "01 \"九\" 中\\文\n23\t45 / 😀 \x01";

// Two-star settings with most filters set, including an empty second row and a refill entry, so
// empty and non-empty values travel through one file together.
TwoStarSettings TwoStarFull()
{
    TwoStarSettings s;
    s.rows = {"13579", ""};
    // The banker text keeps its doubled blank. Because the saved bytes are compared, the writer
    // must keep the text as given and not tidy it.
    s.banker = {"5", {0, 2}, CountMode::Repeated, "01 23  89", {1, 3}};
    s.sums = {0, 9, 18};
    s.roads = {"00", "12", "22"};
    s.spans = {0, 9};
    s.size = {"大小", "小小"};
    s.parity = {"奇偶"};
    s.edge = {"边中", "中中"};
    s.recent = "12 34 中";
    s.compound = "12*34 5*6";
    s.refill["recent"] = {30, "45"};
    return s;
}

// Only typed and recent are set, both to kTypedText, so this file round-trips JSON escaping of
// quotes, the backslash, control characters and a non-BMP character while the other fields stay as
// the type constructs them.
TwoStarSettings TwoStarTyped()
{
    TwoStarSettings s;
    s.typed = kTypedText;
    s.recent = kTypedText;
    return s;
}

ThreeStarSettings ThreeStarFull()
{
    ThreeStarSettings s;
    s.rows = {"0", "12", "3456789"};
    s.typed = "123,456 789";
    // The banker is set with CountMode::Repeated, as in the two-star file, while the four-star
    // file uses Distinct, so both modes appear in fixtures.
    s.banker = {"39", {0, 3}, CountMode::Repeated, "0369 124578", {1, 8}};
    s.combos = "37 01";
    s.sums = {0, 13, 27};
    s.roads = {"012", "000"};
    s.spans = {9};
    s.size = {"大小大"};
    s.parity = {"奇偶偶"};
    s.edge = {"边中边"};
    s.compound = "1*2*3";
    s.recent = "123 456";
    s.broken = "0*1*2 345*6*789";
    s.shapes = {"组六", "凹形号", "三连号"};
    s.refill["recent"] = {500, "135"};
    return s;
}

// The recent refill count of 99999 is far larger than the others, so a large number must load and
// save unchanged.
FourStarSettings FourStarFull()
{
    FourStarSettings s;
    s.rows = {"0123456789", "13579", "02468", "0123456789"};
    s.banker = {"3", {0, 1, 2}, CountMode::Distinct, "0369 124578", {1, 2}};
    s.combos = "123 456";
    s.sums = {0, 1, 35, 36};
    s.spans = {0, 1};
    s.size = {"大大大大"};
    s.parity = {"偶偶偶偶", "奇奇奇奇"};
    s.edge = {"中中中中"};
    s.roadText = "0120 2211";
    s.recent = "3456 0123";
    s.refill["roadText"] = {15, "1234"};
    s.refill["recent"] = {99999, "2345"};
    return s;
}

// Here size, parity and edge are single strings rather than the lists used by the other makers.
// Several refill entries have an empty second field, and pairDiffs has a count of 0.
FiveStarSettings FiveStarFull()
{
    FiveStarSettings s;
    s.rows = {"0123456789", "0123456789", "1", "23", "456789"};
    s.banker = {"0", {1}, CountMode::Repeated, "01 23", {2}};
    s.combos = "123 789";
    s.sums = {0, 22, 45};
    s.spans = {3, 4};
    s.roadText = "01201 22222";
    s.size = "大大大大大 小小小小小";
    s.parity = "奇奇奇奇奇";
    s.edge = "边边边边边";
    s.recent = "12345 67890";
    s.fiveShapes = {"上山", "二三连"};
    s.groupKinds = {"豹子", "组120"};
    s.repeat = 2;
    s.latestDraw = "01234";
    s.pairSums = "3,4,5 9,9";
    s.pairDiffs = "0,1";
    s.refill["roadText"] = {10, ""};
    s.refill["size"] = {1, ""};
    s.refill["parity"] = {2, ""};
    s.refill["edge"] = {3, ""};
    s.refill["recent"] = {4, ""};
    s.refill["pairSums"] = {200, ""};
    s.refill["pairDiffs"] = {0, ""};
    return s;
}

// The typed text holds a line break, which must survive as an escaped character in the JSON
// string.
FiveStarSettings FiveStarTyped()
{
    FiveStarSettings s;
    s.typed = "01234\n56789";
    return s;
}

// groupThree is set to false here, so the boolean field's value is written and read back.
GroupSelectSettings GroupSelectFull()
{
    GroupSelectSettings s;
    s.groupThree = false;
    s.digits = "012345678";
    s.banker = {"0", {0, 3}, CountMode::Distinct, "13579  02468", {1, 2}};
    s.sums = {1, 26};
    s.spans = {3};
    s.combos = "24  88";
    return s;
}

// Returns an empty array when the file cannot be opened. CheckFile treats an empty result as a
// failure, so an empty fixture file fails the same way a missing one does.
QByteArray ReadFixture(const QString& name)
{
    QFile file(kFolder + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Loads the fixture, compares it with the settings it was saved from and saves it again.
template <class Settings, class Load, class Save>
void CheckFile(const QString& name, const Settings& expected, Load load, Save save)
{
    const QByteArray bytes = ReadFixture(name);
    // The file name is the failure message, which shows which fixture is missing.
    QVERIFY2(!bytes.isEmpty(), qPrintable(name));
    const auto loaded = load(bytes.toStdString());
    // error() is read only when loading failed; on success an empty message is passed.
    QVERIFY2(loaded.ok(), loaded.ok() ? "" : loaded.error().message.c_str());
    // QVERIFY returns from this helper only. The slot does nothing after CheckFile, so a failure
    // still ends the row.
    QVERIFY(*loaded == expected);
    // Saving the loaded value must reproduce the file byte for byte, which fixes the writer's key
    // order, spacing and escaping.
    QCOMPARE(q(save(*loaded)), q(bytes.toStdString()));
}

} // namespace

class TestSettingsFiles : public QObject
{
    Q_OBJECT

private slots:
    // One row per fixture, named after the file so a failing row names its file.
    void savedFilesLoadAndSaveUnchanged_data()
    {
        QTest::addColumn<QString>("file");
        for (const char* file : {"two-star.json", "two-star-typed.json", "three-star.json", "four-star.json",
                                 "five-star.json", "five-star-typed.json", "group-select.json"})
            QTest::newRow(file) << QString::fromLatin1(file);
    }
    void savedFilesLoadAndSaveUnchanged()
    {
        QFETCH(QString, file);
        // The branches are matched on the file name, and the final else takes group-select.json.
        // Any new name added to the data slot without its own branch would be checked as
        // group-select settings.
        if (file == "two-star.json")
            CheckFile(file, TwoStarFull(), TwoStarSettingsFromJson, TwoStarSettingsToJson);
        else if (file == "two-star-typed.json")
            CheckFile(file, TwoStarTyped(), TwoStarSettingsFromJson, TwoStarSettingsToJson);
        else if (file == "three-star.json")
            CheckFile(file, ThreeStarFull(), ThreeStarSettingsFromJson, ThreeStarSettingsToJson);
        else if (file == "four-star.json")
            CheckFile(file, FourStarFull(), FourStarSettingsFromJson, FourStarSettingsToJson);
        else if (file == "five-star.json")
            CheckFile(file, FiveStarFull(), FiveStarSettingsFromJson, FiveStarSettingsToJson);
        else if (file == "five-star-typed.json")
            CheckFile(file, FiveStarTyped(), FiveStarSettingsFromJson, FiveStarSettingsToJson);
        else
            CheckFile(file, GroupSelectFull(), GroupSelectSettingsFromJson, GroupSelectSettingsToJson);
    }

};

// The tests need no QApplication. The moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_APPLESS_MAIN(TestSettingsFiles)
#include "TestSettingsFiles.moc"
