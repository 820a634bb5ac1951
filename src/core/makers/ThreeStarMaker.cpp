/*
 * Builds the three-star base list, the filter table that turns settings into per-number tests, and
 * the text helpers behind the window's add buttons. MakeThreeStar expands the rows (or tidies the
 * typed list) into blank-separated three-digit numbers, rejects bad banker or compound input up
 * front, then hands the base and the tests from FiltersOf to RunMakerTests. The table is built
 * once and shared by every call. Each filter reads its own settings field when the tests are built
 * and adds no test when that field is empty.
 */
#include "ThreeStarMaker.h"

#include "MakerTests.h"
#include "SharedFilters.h"
#include "model/BetText.h"
#include "text/TextUtil.h"
#include "text/Utf8.h"

#include <memory>

namespace qinglan::makers {

namespace {

// The shapes in the order the window lists them and in which per-shape tests are added. Each
// lambda gets the 百, 十 and 个 digits and returns true when the number is to be killed.
const std::array<ThreeStarShape, 12> kShapes = {{
    {"组六", "zhului", [](int j, int k, int l) { return j != k && k != l && j != l; }},
    {"组三", "zhushan", [](int j, int k, int l) { return (j == k) + (k == l) + (j == l) == 1; }},
    {"豹子", "baozhi", [](int j, int k, int l) { return j == k && k == l; }},
    {"上阶梯", "shangjieti", [](int j, int k, int l) { return j <= k && k <= l && j != l; }},
    {"下阶梯", "xiajieti", [](int j, int k, int l) { return j >= k && k >= l && j != l; }},
    {"左对子", "zuoduizhi", [](int j, int k, int l) { return j == k && k != l; }},
    {"右对子", "youduizhi", [](int j, int k, int l) { return k == l && j != k; }},
    {"边对子", "bianduizhi", [](int j, int k, int l) { return j == l && j != k; }},
    {"凸形号", "tuxinghao", [](int j, int k, int l) { return k > j && k > l; }},
    {"凹形号", "aoxinghao", [](int j, int k, int l) { return k < j && k < l; }},
    {"两连号", "lianglianhao",
     [](int j, int k, int l) {
         // Built once, on the first number tested, and indexed by the three-digit value, so 1, 2,
         // 3 looks up 123.
         static const ContainedNumbers list(TwoInARowList(), 3);
         return list.contains(j * 100 + k * 10 + l);
     }},
    {"三连号", "shanlianhao",
     [](int j, int k, int l) {
         static const ContainedNumbers list(ThreeInARowList(), 3);
         return list.contains(j * 100 + k * 10 + l);
     }},
}};

// The digit a character stands for as a mask, 0 for a character that no number holds.
DigitMask CharacterMask(char32_t c)
{
    // For example '3' gives 1 << 3 = 8. Any other character gives 0, and a part of 0 can never
    // meet a number's digits.
    return c >= U'0' && c <= U'9' ? 1U << (c - U'0') : 0;
}

// Entries of a kill box that kill a number when each of their digit sets meets it. Entries after
// the first badly formed one are never reached: a number that no earlier entry kills stops
// generation there.
struct EntryTest
{
    // Each inner vector holds one mask per part of an entry: two for combos, three for broken
    // groups.
    std::vector<std::vector<DigitMask>> entries; // the well-formed entries before the first bad one
    bool badEntry = false;
};

// Entries are tried in order and the first one that kills decides. Fail is reached only when no
// entry killed and parsing had stopped at a bad entry.
Verdict JudgeEntries(const EntryTest& test, DigitMask number)
{
    for (const auto& parts : test.entries) {
        // An entry kills only when every part shares at least one digit with the number. For
        // example, with entry "12", parts {bit 1, bit 2} both meet 123's mask, so 123 is killed,
        // while 135 survives because bit 2 is missing.
        bool all = true;
        for (const DigitMask part : parts)
            all = all && (part & number) != 0;
        if (all)
            return Verdict::Kill;
    }
    return test.badEntry ? Verdict::Fail : Verdict::Keep;
}

EntryTest ParseCombos(std::string_view box)
{
    EntryTest test;
    for (const auto entry : Split(TrimBlanks(box), " ")) {
        const auto characters = ToCodePoints(entry);
        // Length is counted in code points, so a multibyte character counts as one. Two non-digit
        // characters still form a well-formed entry, but its zero masks never kill.
        if (characters.size() != 2) {
            test.badEntry = true;
            break;
        }
        test.entries.push_back({CharacterMask(characters.front()), CharacterMask(characters.back())});
    }
    return test;
}

EntryTest ParseBrokenGroups(std::string_view box)
{
    EntryTest test;
    for (const auto entry : Split(TrimBlanks(box), " ")) {
        const auto parts = Split(entry, "*");
        // A broken-group entry needs exactly three '*'-separated groups. Parsing stops at the
        // first one that has a different count.
        if (parts.size() != 3) {
            test.badEntry = true;
            break;
        }
        test.entries.push_back({DigitMaskOf(parts[0]), DigitMaskOf(parts[1]), DigitMaskOf(parts[2])});
    }
    return test;
}

MakerTest EntriesTest(std::string name, EntryTest entries, std::string_view failure)
{
    // The shared_ptr lets every copy of the returned test share one parsed list instead of copying
    // it.
    auto shared = std::make_shared<EntryTest>(std::move(entries));
    return {std::move(name),
            [shared](int n) {
                // The digits become a set with their positions dropped. 123 gives bits 1, 2 and 3,
                // and 112 gives only bits 1 and 2, so each entry is matched against the digits
                // present.
                const DigitMask digits = (1U << (n / 100)) | (1U << (n / 10 % 10)) | (1U << (n % 10));
                return JudgeEntries(*shared, digits);
            },
            std::string(failure)};
}

// The compound kill list: every abc of each A*B*C entry, digits only (nothing else can match).
Result<std::vector<char>> CompoundKills(std::string_view box)
{
    // One flag per three-digit value from 000 to 999. An empty box kills nothing and is not an
    // error.
    std::vector<char> kills(1000, 0);
    std::string text(TrimBlanks(box));
    if (text.empty())
        return kills;
    // Repeated blanks are collapsed until none remain, so the split below yields no empty entries
    // that would fail the three-part check.
    while (text.find("  ") != std::string::npos)
        text = ReplaceAll(text, "  ", " ");
    for (const auto entry : Split(TrimBlanks(text), " ")) {
        const auto parts = Split(entry, "*");
        if (parts.size() != 3)
            return Error{std::string(kMessageCompoundFormat)};
        const std::string a = DigitsOf(DigitMaskOf(parts[0]));
        const std::string b = DigitsOf(DigitMaskOf(parts[1]));
        const std::string c = DigitsOf(DigitMaskOf(parts[2]));
        // Unlike the broken groups, this is positional. "1*2*34" marks 123 and 124 only.
        for (const char x : a)
            for (const char y : b)
                for (const char z : c)
                    kills[static_cast<std::size_t>((x - '0') * 100 + (y - '0') * 10 + (z - '0'))] = 1;
    }
    return kills;
}

} // namespace

const std::array<ThreeStarShape, 12>& ThreeStarShapes()
{
    return kShapes;
}

const ThreeStarShape* FindThreeStarShape(std::string_view name)
{
    // Linear search by exact name. The returned pointer points into the static array and stays
    // valid for the whole run. Unknown names give nullptr.
    for (const auto& shape : kShapes) {
        if (shape.name == name)
            return &shape;
    }
    return nullptr;
}

std::string ThreeStarBase(const ThreeStarSettings& settings)
{
    // A typed list, when present, replaces the rows entirely.
    if (settings.typed)
        return TidyTypedBets(*settings.typed);
    const std::string hundreds = DigitsOf(DigitMaskOf(settings.rows[0]));
    const std::string tens = DigitsOf(DigitMaskOf(settings.rows[1]));
    const std::string ones = DigitsOf(DigitMaskOf(settings.rows[2]));
    std::string base;
    // 1000 numbers of three digits plus a blank each is 4000 characters. A row with no digits
    // makes the base empty.
    base.reserve(4000);
    for (const char j : hundreds) {
        for (const char k : tens) {
            for (const char l : ones) {
                base += j;
                base += k;
                base += l;
                base += ' ';
            }
        }
    }
    // Trimming drops the blank left after the last number.
    return std::string(TrimBlanks(base));
}

const FilterTable<ThreeStarSettings>& FiltersOf(const ThreeStarSettings&)
{
    using S = ThreeStarSettings;
    constexpr int width = 3;
    // Built on the first call only. The settings argument does not shape the table; each filter's
    // tests lambda reads the settings given when the tests are built.
    static const FilterTable<S> table = [] {
        auto combos = FilterOf<S>("二码组合", &S::combos, "combos");
        combos.tests = OneTest<S>([](const S& s) -> std::optional<CandidateTest> {
            if (TrimBlanks(s.combos).empty())
                return std::nullopt;
            return NumberOnly(EntriesTest("二码组合", ParseCombos(s.combos), kMessageCombosFormat));
        });
        combos.example = R"("12")";

        auto compound = FilterOf<S>("复式", &S::compound, "compound");
        compound.tests = OneTest<S>([](const S& s) -> std::optional<CandidateTest> {
            if (TrimBlanks(s.compound).empty())
                return std::nullopt;
            auto kills = CompoundKills(s.compound);
            // MakeThreeStar has already returned this error, so reaching here with a bad box means
            // no generation is under way.
            if (!kills.ok()) // generation has stopped on it before the tests are built
                return std::nullopt;
            return NumberOnly(SetTest("复式", std::move(kills).value()));
        });
        compound.example = R"("1*2*3")";

        auto broken = FilterOf<S>("断组", &S::broken, "broken");
        broken.tests = OneTest<S>([](const S& s) -> std::optional<CandidateTest> {
            if (TrimBlanks(s.broken).empty())
                return std::nullopt;
            return NumberOnly(EntriesTest("断组", ParseBrokenGroups(s.broken), kMessageBrokenFormat));
        });
        broken.example = R"("1*2*3")";

        auto shapes = FilterOf<S>("形态号", &S::shapes, "shapes",
                         {0, 0, [](const std::string& name) { return FindThreeStarShape(name) != nullptr; },
                          kShapes.size()});
        // One test per chosen shape, so each shape's kills can be reported under its own name.
        shapes.testPerChoice = true;
        shapes.tests = [](const S& s, std::vector<CandidateTest>& tests) {
            // Tests follow kShapes order, not the order of s.shapes. A chosen name that is not a
            // shape adds nothing, and a name listed twice still adds one test.
            for (const auto& shape : kShapes) {
                bool on = false;
                for (const auto& name : s.shapes)
                    on = on || name == shape.name;
                if (!on)
                    continue;
                tests.push_back({{std::string(shape.name),
                                  [kills = shape.kills](int n) {
                                      return kills(n / 100, n / 10 % 10, n % 10) ? Verdict::Kill : Verdict::Keep;
                                  },
                                  {}},
                                 {}});
            }
        };
        shapes.example = R"(["组六"])";

        // The order here is the order in which generation applies the filters.
        return FilterTable<S>{
            BankerFilter<S>(BankerPart::Digits, width),
            BankerFilter<S>(BankerPart::Groups, width),
            combos,
            SumFilter<S>(width),
            PatternChoiceFilter<S>(PatternKind::Road, &S::roads, "roads", width, R"(["012"])"),
            SpanFilter<S>(width),
            PatternChoiceFilter<S>(PatternKind::Size, &S::size, "size", width, R"(["大小大"])"),
            PatternChoiceFilter<S>(PatternKind::Parity, &S::parity, "parity", width, R"(["奇偶奇"])"),
            PatternChoiceFilter<S>(PatternKind::Edge, &S::edge, "edge", width, R"(["边中边"])"),
            compound,
            RecentFilter<S>(width, "000"),
            broken,
            shapes,
        };
    }();
    return table;
}

Result<MakerOutcome> MakeThreeStar(const ThreeStarSettings& settings)
{
    constexpr int width = 3;
    std::string base = ThreeStarBase(settings);
    // Checks run after the base is built and before any test. A banker error wins over a compound
    // format error.
    if (const auto error = CheckBankerChoices(settings.banker))
        return *error;
    if (const auto compound = CompoundKills(settings.compound); !compound.ok())
        return compound.error();
    return RunMakerTests(std::move(base), width, NumberTests(FiltersOf(settings), settings));
}

Result<std::string> AddCombo(std::string_view box, std::string_view firstDigit, std::string_view secondDigit)
{
    // Either digit missing is an error. Unlike AddBrokenGroup, a repeated pair is appended again.
    // For example, box "12" with digits "3" and "4" gives "12 34".
    if (firstDigit.empty() || secondDigit.empty())
        return Error{std::string(kMessageIncompleteCombo)};
    std::string text(box);
    if (!text.empty())
        text += ' ';
    text += std::string(firstDigit) + std::string(secondDigit);
    return text;
}

Result<std::string> AddBrokenGroup(std::string_view box, const std::array<std::string, 3>& rows)
{
    std::array<std::string, 3> groups;
    for (std::size_t i = 0; i < 3; ++i) {
        // Each row must yield at least one digit. Otherwise the box is left untouched and the
        // incomplete-group message is returned.
        groups[i] = DigitsOf(DigitMaskOf(rows[i]));
        if (groups[i].empty())
            return Error{std::string(kMessageIncompleteBrokenGroup)};
    }
    const std::string entry = groups[0] + "*" + groups[1] + "*" + groups[2];
    std::string text(box);
    // Duplicates are detected as a substring anywhere in the box.
    if (text.find(entry) == std::string::npos)
        text += " " + entry;
    // Trimming removes the leading blank added when the box was empty. Rows "12", "3", "45" on an
    // empty box give "12*3*45".
    return std::string(TrimBlanks(text));
}

} // namespace qinglan::makers
