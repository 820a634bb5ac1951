/*
 * Generates five-star bets, either by filtering a typed base item by item or by walking every row
 * of a FiveStarTable of five-digit numbers. In the table path each row passes the per-position
 * digit selection, then the database conditions (DatabaseFilter), then the in-memory tests, and
 * the first filter that drops it gets the kill counted. FiltersOf builds one static filter table
 * from which InMemoryTests takes the tests, so the order of kill slots follows the table.
 * FiveStarTable::add and ClassifiedFiveStarTable fill the table, storing each distinct pair-list
 * text once and giving rows an index into that list. The remaining functions prepare box contents
 * and pair history for the window.
 */
#include "FiveStarMaker.h"

#include "MakerTests.h"
#include "SharedFilters.h"
#include "ThreeStarMaker.h"
#include "model/BetText.h"
#include "model/Classification.h"
#include "model/DrawNumber.h"
#include "model/FiveStarAttributes.h"
#include "text/TextUtil.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace qinglan::makers {

namespace {

// Digits per number, used for pattern width, banker and sum tests, and every digit loop below.
constexpr int kWidth = 5;

// Decides the form a typed item is tested in: only exactly five ASCII digits take the number form,
// everything else the text form.
bool IsFiveDigits(std::string_view item)
{
    return item.size() == 5 && std::all_of(item.begin(), item.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Called only on items that passed IsFiveDigits, so the result lies in 0..99999; "01234" gives
// 1234, and the number tests recover the leading zero by always extracting kWidth digits.
int ToNumber(std::string_view item)
{
    int value = 0;
    for (const char c : item)
        value = value * 10 + (c - '0');
    return value;
}

// Returns the id of a list text, appending it on first sight; the id is its position in lists, so
// "a", "b", "a" yield 0, 1, 0. The map makes repeats a lookup instead of a scan.
std::uint16_t ListIndex(std::vector<std::string>& lists, std::map<std::string, std::uint16_t, std::less<>>& index,
                        std::string_view list)
{
    const auto found = index.find(list);
    if (found != index.end())
        return found->second;
    const auto id = static_cast<std::uint16_t>(lists.size());
    lists.emplace_back(list);
    index.emplace(std::string(list), id);
    return id;
}

// One in-memory test of the five-star maker: the number form for five-digit candidates and the
// text form for typed items of any other shape. Both say the same for a five-digit text.
using FiveStarTest = CandidateTest;

// Pattern kills by text: the candidate's pattern occurring anywhere in the box. For five-digit
// numbers every pattern of the kind is looked up once.
FiveStarTest PatternBoxTest(PatternKind kind, std::string_view boxText)
{
    // The number form is built once from the patterns of this kind found in the box; the text form
    // instead computes the item's own pattern and searches the same trimmed box.
    const std::string box(TrimBlanks(boxText));
    std::vector<std::string> present;
    for (auto& pattern : PatternsOf(kind, kWidth)) {
        if (box.find(pattern) != std::string::npos)
            present.push_back(std::move(pattern));
    }
    FiveStarTest test{PatternTest(kind, present, kWidth), {}};
    test.killsText = [kind, box](std::string_view item) {
        std::string pattern;
        switch (kind) {
        case PatternKind::Road:
            pattern = Mod3Pattern(item);
            break;
        case PatternKind::Size:
            pattern = BigSmallPattern(item);
            break;
        case PatternKind::Edge:
            pattern = EdgeMiddlePattern(item);
            break;
        case PatternKind::Parity: {
            // An item holding a character that is no digit has no odd/even pattern: nothing kills it here.
            const auto parity = OddEvenPattern(item);
            if (!parity.ok())
                return false;
            pattern = *parity;
            break;
        }
        }
        return box.find(pattern) != std::string::npos;
    };
    return test;
}

} // namespace

// The argument only selects this overload; the static local is built on the first call and shared
// by every later one, and its entry order is the order kills are reported in.
const FilterTable<FiveStarSettings>& FiltersOf(const FiveStarSettings&)
{
    using S = FiveStarSettings;
    static const FilterTable<S> table = [] {
        // The database conditions, which generation applies to data.db's rows before the tests.
        auto shapes = FilterOf<S>("形态", &S::fiveShapes, "fiveShapes",
                         {0, 0,
                          [](const std::string& name) {
                              return std::any_of(kFiveStarShapes.begin(), kFiveStarShapes.end(),
                                                 [&name](const auto& info) { return info.column == name; });
                          },
                          kFiveStarShapes.size()});
        shapes.example = R"(["上山"])";
        auto kinds = FilterOf<S>("组选", &S::groupKinds, "groupKinds",
                        {0, 0,
                         [](const std::string& name) {
                             return std::find(kFiveStarGroupKinds.begin(), kFiveStarGroupKinds.end(), name) !=
                                    kFiveStarGroupKinds.end();
                         },
                         kFiveStarGroupKinds.size()});
        kinds.example = R"(["豹子"])";
        // The 1 and 4 match the only repeat values DatabaseFilter acts on.
        auto repeat = FilterOf<S>("重号", &S::repeat, "repeat", {1, 4, {}, 0});
        repeat.refill = {RefillKind::LatestDraw, RefillPositions::None, "00000"};
        repeat.example = "2";
        auto pairSums = FilterOf<S>("二码和", &S::pairSums, "pairSums");
        pairSums.refill = {RefillKind::Box, RefillPositions::None, "0", 6};
        pairSums.example = R"("0")";
        auto pairDiffs = FilterOf<S>("二码差", &S::pairDiffs, "pairDiffs");
        pairDiffs.refill = {RefillKind::Box, RefillPositions::None, "0", 7};
        pairDiffs.example = R"("0")";

        // The tests in memory, for the rows left and for a typed base.
        Filter<S> banker = BankerFilter<S>(BankerPart::Digits, kWidth);
        // Without a number test the whole banker test is left out; the text form kills an item
        // whose banker count, under the chosen count mode, is not one of the chosen counts.
        banker.tests = OneTest<S>([](const S& s) -> std::optional<CandidateTest> {
            auto number = BankerDigitTest(s.banker, kWidth);
            if (!number)
                return std::nullopt;
            const DigitMask bankers = DigitMaskOf(s.banker.digits);
            const std::set<int> counts = s.banker.counts;
            const CountMode mode = s.banker.countMode;
            return CandidateTest{std::move(*number), [=](std::string_view item) {
                                     return counts.count(BankerCount(item, bankers, mode)) == 0;
                                 }};
        });
        Filter<S> groups = BankerFilter<S>(BankerPart::Groups, kWidth);
        groups.tests = OneTest<S>([](const S& s) -> std::optional<CandidateTest> {
            auto number = BankerGroupTest(s.banker, kWidth);
            if (!number)
                return std::nullopt;
            const auto groups = BankerGroups(s.banker.groups);
            const std::set<int> counts = s.banker.groupCounts;
            return CandidateTest{std::move(*number), [=](std::string_view item) {
                                     const int hits = GroupHitCount(DigitMaskOf(item), groups);
                                     // More than eight hits is killed even when that count was
                                     // chosen.
                                     return hits > 8 || counts.count(hits) == 0;
                                 }};
        });
        auto combos = FilterOf<S>("三码组合", &S::combos, "combos");
        combos.tests = OneTest<S>([](const S& s) -> std::optional<CandidateTest> {
            if (TrimBlanks(s.combos).empty())
                return std::nullopt;
            // Shared so the number and text forms use one parsed set of combinations.
            auto parsed = std::make_shared<const ThreeDigitCombos>(s.combos);
            CandidateTest test;
            test.number = {"三码组合",
                           [parsed](int n) {
                               // Always takes five digits, so leading zeros count: 12345 sets bits
                               // 1 to 5, while 112 (00112) sets bits 0, 1 and 2.
                               DigitMask digits = 0;
                               for (int i = 0; i < kWidth; ++i, n /= 10)
                                   digits |= 1U << (n % 10);
                               return parsed->killsDigits(digits) ? Verdict::Kill : Verdict::Keep;
                           },
                           {}};
            test.killsText = [parsed](std::string_view text) { return parsed->killsText(text); };
            return test;
        });
        combos.example = R"("123")";
        Filter<S> sums = SumFilter<S>(kWidth);
        sums.tests = OneTest<S>([](const S& s) -> std::optional<CandidateTest> {
            if (s.sums.empty())
                return std::nullopt;
            // The text form kills an item whose digit sum is one of the chosen values, the same
            // set handed to SumTest.
            const std::set<int> values = s.sums;
            return CandidateTest{SumTest(values, kWidth),
                                 [values](std::string_view item) { return values.count(DigitSum(item)) > 0; }};
        });
        Filter<S> spans = SpanFilter<S>(kWidth);
        spans.tests = OneTest<S>([](const S& s) -> std::optional<CandidateTest> {
            if (s.spans.empty())
                return std::nullopt;
            const std::set<int> values = s.spans;
            return CandidateTest{SpanTest(values, kWidth),
                                 [values](std::string_view item) { return values.count(DigitSpan(item)) > 0; }};
        });
        // The pattern boxes, typed or extracted.
        const auto patternBox = [](PatternKind kind, std::string S::*member, std::string_view key,
                                   std::string_view filler, int place, std::string_view example) {
            auto f = FilterOf<S>(PatternKindName(kind), member, key);
            f.tests = OneTest<S>([kind, member](const S& s) -> std::optional<CandidateTest> {
                if (TrimBlanks(s.*member).empty())
                    return std::nullopt;
                return PatternBoxTest(kind, s.*member);
            });
            f.refill = {RefillKind::Box, RefillPositions::None, filler, place};
            f.example = example;
            return f;
        };
        auto recent = FilterOf<S>("近期开出号", &S::recent, "recent");
        recent.tests = OneTest<S>([](const S& s) -> std::optional<CandidateTest> {
            if (TrimBlanks(s.recent).empty())
                return std::nullopt;
            // The text form kills any item that occurs anywhere in the trimmed text, not only
            // whole entries.
            const std::string list(TrimBlanks(s.recent));
            return CandidateTest{ListTest("近期开出号", list, kWidth),
                                 [list](std::string_view item) { return list.find(item) != std::string::npos; }};
        });
        recent.refill = {RefillKind::Box, RefillPositions::None, "00000", 5};
        recent.example = R"("12345")";

        // Database conditions come first and the in-memory filters after, the order MakeFiveStar
        // counts kills in.
        return FilterTable<S>{
            shapes,
            kinds,
            repeat,
            pairSums,
            pairDiffs,
            banker,
            groups,
            combos,
            sums,
            spans,
            patternBox(PatternKind::Size, &S::size, "size", "大大大大大", 2, R"("大小大小大")"),
            patternBox(PatternKind::Parity, &S::parity, "parity", "奇奇奇奇奇", 3, R"("奇偶奇偶奇")"),
            patternBox(PatternKind::Edge, &S::edge, "edge", "边边边边边", 4, R"("边中边中边")"),
            patternBox(PatternKind::Road, &S::roadText, "roadText", "00000", 1, R"("01201")"),
            recent,
        };
    }();
    return table;
}

namespace {

// The in-memory tests in the order generation applies them; a test whose input is empty is left out.
std::vector<FiveStarTest> InMemoryTests(const FiveStarSettings& s)
{
    std::vector<FiveStarTest> tests;
    AddFilterTests(tests, FiltersOf(s), s);
    return tests;
}

// The database conditions, applied to the table as the query would apply them. Each names the
// first condition that drops a row, or -1.
class DatabaseFilter
{
public:
    // Turns the chosen names into bitmasks: bit i is set when entry i of kFiveStarShapes or
    // kFiveStarGroupKinds was chosen. Unknown names set nothing and duplicates are harmless.
    DatabaseFilter(const FiveStarSettings& s, const FiveStarTable& table)
    {
        for (std::size_t i = 0; i < kFiveStarShapes.size(); ++i) {
            for (const auto& name : s.fiveShapes) {
                if (name == kFiveStarShapes[i].column)
                    m_shapes |= static_cast<std::uint8_t>(1U << i);
            }
        }
        for (std::size_t i = 0; i < kFiveStarGroupKinds.size(); ++i) {
            for (const auto& name : s.groupKinds) {
                if (name == kFiveStarGroupKinds[i])
                    m_kinds |= static_cast<std::uint8_t>(1U << i);
            }
        }
        // The smallest k covers the larger ones; generation has checked the latest draw.
        if (s.repeat >= 1 && s.repeat <= 4 && IsDrawNumber(s.latestDraw)) {
            m_repeat = s.repeat;
            for (int i = 0; i < kWidth; ++i)
                m_latest[static_cast<std::size_t>(i)] = s.latestDraw[static_cast<std::size_t>(i)] - '0';
        }
        // killed[i] marks table list i when it equals an item of the box in stored form. any
        // becomes true for any non-empty item, even one matching no table list, so the condition
        // is then reported with zero kills.
        const auto mark = [](const std::vector<std::string>& lists, std::string_view box, std::vector<char>& killed,
                             bool& any) {
            killed.assign(lists.size(), 0);
            for (const auto& item : StoredPairListItems(box)) {
                any = true;
                for (std::size_t i = 0; i < lists.size(); ++i) {
                    if (lists[i] == item)
                        killed[i] = 1;
                }
            }
        };
        mark(table.pairSumLists, s.pairSums, m_killedSums, m_anySums);
        mark(table.pairDiffLists, s.pairDiffs, m_killedDiffs, m_anyDiffs);
    }

    static constexpr std::array<std::string_view, 5> kNames = {"形态", "组选", "重号", "二码和", "二码差"};
    // Decides which conditions get a kill slot; the default branch covers condition 4, the pair
    // differences.
    bool active(std::size_t condition) const
    {
        switch (condition) {
        case 0:
            return m_shapes != 0;
        case 1:
            return m_kinds != 0;
        case 2:
            return m_repeat != 0;
        case 3:
            return m_anySums;
        default:
            return m_anyDiffs;
        }
    }

    // Checks conditions in kNames order and returns the first that drops the row. Each returned
    // index belongs to an active condition, because a drop needs the matching mask, repeat or any
    // flag set. The kind check skips kOtherKind (7), which has no bit.
    int firstDropping(const FiveStarTable::Row& row) const
    {
        if (row.shapes & m_shapes)
            return 0;
        if (row.kind < 7 && (m_kinds >> row.kind & 1U))
            return 1;
        // Compares position by position from the units digit up: latest 12345 and row 12399 give
        // same = 3, dropped when repeat is 3 or less.
        if (m_repeat != 0) {
            int n = row.number, same = 0;
            for (int i = kWidth - 1; i >= 0; --i, n /= 10)
                same += n % 10 == m_latest[static_cast<std::size_t>(i)];
            if (same >= m_repeat)
                return 2;
        }
        // row.pairSums indexes the same table's list vector that m_killedSums was sized from.
        if (m_anySums && m_killedSums[row.pairSums])
            return 3;
        if (m_anyDiffs && m_killedDiffs[row.pairDiffs])
            return 4;
        return -1;
    }

private:
    std::uint8_t m_shapes = 0, m_kinds = 0;
    int m_repeat = 0;
    std::array<int, 5> m_latest{};
    std::vector<char> m_killedSums, m_killedDiffs;
    bool m_anySums = false, m_anyDiffs = false;
};

Error Cancelled()
{
    return Error{std::string(kMessageCancelled)};
}

// A null flag means the work can never be cancelled; the flag only signals a stop, so a relaxed
// load is enough.
bool IsCancelled(const std::atomic<bool>* cancel)
{
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

} // namespace

// Shape flag i that is not zero sets bit i; a group kind matching none of the names leaves kind at
// kOtherKind.
void FiveStarTable::add(int number, const std::array<long long, 8>& shapeFlags, std::string_view groupKind,
                        std::string_view storedPairSums, std::string_view storedPairDiffs)
{
    Row row;
    row.number = number;
    for (std::size_t i = 0; i < shapeFlags.size(); ++i) {
        if (shapeFlags[i] != 0)
            row.shapes |= static_cast<std::uint8_t>(1U << i);
    }
    for (std::size_t i = 0; i < kFiveStarGroupKinds.size(); ++i) {
        if (groupKind == kFiveStarGroupKinds[i])
            row.kind = static_cast<std::uint8_t>(i);
    }
    const auto indexOf = [](std::vector<std::string>& lists, std::string_view list) {
        // Newer lists are usually among the last few added; a linear search from the end is enough.
        for (std::size_t i = lists.size(); i-- > 0;) {
            if (lists[i] == list)
                return static_cast<std::uint16_t>(i);
        }
        lists.emplace_back(list);
        return static_cast<std::uint16_t>(lists.size() - 1);
    };
    row.pairSums = indexOf(pairSumLists, storedPairSums);
    row.pairDiffs = indexOf(pairDiffLists, storedPairDiffs);
    rows.push_back(row);
}

// Rows run in ascending order over all 100000 numbers; text holds five zero-padded digits plus the
// terminator, so 7 becomes "00007".
FiveStarTable ClassifiedFiveStarTable()
{
    FiveStarTable table;
    table.rows.reserve(100000);
    std::map<std::string, std::uint16_t, std::less<>> sumIndex, diffIndex;
    char text[6];
    for (int value = 0; value < 100000; ++value) {
        std::snprintf(text, sizeof text, "%05d", value);
        FiveStarTable::Row row;
        row.number = value;
        for (std::size_t i = 0; i < kFiveStarShapes.size(); ++i) {
            if (HasFiveStarShape(kFiveStarShapes[i].shape, text))
                row.shapes |= static_cast<std::uint8_t>(1U << i);
        }
        const auto kind = FiveStarGroupKind(text);
        for (std::size_t i = 0; i < kFiveStarGroupKinds.size(); ++i) {
            if (kind == kFiveStarGroupKinds[i])
                row.kind = static_cast<std::uint8_t>(i);
        }
        // value() is taken directly; the text is always five digits.
        row.pairSums = ListIndex(table.pairSumLists, sumIndex, ToStoredListForm(PairSums(text).value()));
        row.pairDiffs = ListIndex(table.pairDiffLists, diffIndex, ToStoredListForm(PairDifferences(text).value()));
        table.rows.push_back(row);
    }
    return table;
}

// Splits at single blanks, so a double blank yields an empty piece, which is skipped.
std::vector<std::string> StoredPairListItems(std::string_view box)
{
    std::vector<std::string> items;
    for (const auto piece : Split(box, " ")) {
        if (!piece.empty())
            items.push_back(ToStoredListForm(piece));
    }
    return items;
}

Result<MakerOutcome> MakeFiveStar(const FiveStarSettings& settings, const FiveStarTable* table,
                                  const std::atomic<bool>* cancel)
{
    // Invalid banker choices stop generation before any candidate is tested.
    if (const auto error = CheckBankerChoices(settings.banker))
        return *error;
    const auto tests = InMemoryTests(settings);
    MakerOutcome outcome;
    std::string& result = outcome.result;

    // Typed mode: one kill slot per in-memory test, in order. Each item is checked by the tests
    // until the first kill, which is counted; surviving items are appended whole, each after a
    // blank, and the leading blank is trimmed at the end.
    if (settings.typed) {
        for (const auto& test : tests)
            outcome.kills.push_back({test.number.name, 0});
        const auto items = BetItems(*settings.typed);
        result.reserve(settings.typed->size());
        for (const auto item : items) {
            if (IsCancelled(cancel))
                return Cancelled();
            const bool number = IsFiveDigits(item);
            const int value = number ? ToNumber(item) : 0;
            int killer = -1;
            for (std::size_t i = 0; i < tests.size() && killer < 0; ++i) {
                const bool kills = number ? tests[i].number.check(value) == Verdict::Kill : tests[i].killsText(item);
                if (kills)
                    killer = static_cast<int>(i);
            }
            if (killer >= 0) {
                ++outcome.kills[static_cast<std::size_t>(killer)].killed;
                continue;
            }
            result += ' ';
            result.append(item);
        }
        result = std::string(TrimBlanks(result));
        return outcome;
    }

    // Without a draw to compare with, the repeat kill would kill nothing; say so instead.
    if (settings.repeat != 0 && !IsDrawNumber(settings.latestDraw))
        return Error{std::string(kMessageNoLatestDraw)};
    if (table == nullptr || table->rows.empty())
        return Error{std::string(kMessageFiveStarDbMissing)};
    const DatabaseFilter database(settings, *table);
    // databaseSlot maps a condition index to its kill slot; only active conditions get one, and
    // firstDropping never returns an inactive one.
    std::vector<std::size_t> databaseSlot(DatabaseFilter::kNames.size(), 0);
    for (std::size_t i = 0; i < DatabaseFilter::kNames.size(); ++i) {
        if (database.active(i)) {
            databaseSlot[i] = outcome.kills.size();
            outcome.kills.push_back({std::string(DatabaseFilter::kNames[i]), 0});
        }
    }
    // In-memory test i counts into slot firstMemory + i.
    const std::size_t firstMemory = outcome.kills.size();
    for (const auto& test : tests)
        outcome.kills.push_back({test.number.name, 0});

    std::array<DigitMask, 5> rows{};
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = DigitMaskOf(settings.rows[i]);

    result.reserve(table->rows.size() * 6);
    std::size_t seen = 0;
    for (const auto& row : table->rows) {
        // The cancel flag is read only once every 16384 rows, keeping the atomic load out of most
        // iterations.
        if ((++seen & 0x3FFF) == 0 && IsCancelled(cancel))
            return Cancelled();
        bool inRows = true;
        // Walks the digits from the units position up against their rows; row 1234 checks a 0 in
        // the ten-thousands row. Numbers outside the selection are skipped without counting a
        // kill.
        for (int i = kWidth - 1, n = row.number; i >= 0; --i, n /= 10)
            inRows = inRows && (rows[static_cast<std::size_t>(i)] >> (n % 10) & 1U);
        if (!inRows)
            continue;
        const int dropped = database.firstDropping(row);
        if (dropped >= 0) {
            ++outcome.kills[databaseSlot[static_cast<std::size_t>(dropped)]].killed;
            continue;
        }
        bool killed = false;
        for (std::size_t i = 0; i < tests.size(); ++i) {
            if (tests[i].number.check(row.number) == Verdict::Kill) {
                ++outcome.kills[firstMemory + i].killed;
                killed = true;
                break;
            }
        }
        if (killed)
            continue;
        // Rebuilds the five zero-padded digits without a terminator, so only five characters are
        // appended.
        char text[6];
        int n = row.number;
        for (int i = 4; i >= 0; --i, n /= 10)
            text[i] = static_cast<char>('0' + n % 10);
        if (!result.empty())
            result += ' ';
        result.append(text, 5);
    }
    return outcome;
}

// Lists are compared in display form, so stored texts that display alike appear once, in
// first-seen order.
std::string PairListBox(const std::vector<std::string>& storedLists)
{
    std::vector<std::string> shown;
    std::string box;
    for (const auto& stored : storedLists) {
        std::string display = ToDisplayListForm(stored);
        if (std::find(shown.begin(), shown.end(), display) != shown.end())
            continue;
        box += display + ' ';
        shown.push_back(std::move(display));
    }
    return std::string(TrimBlanks(box));
}

// A pattern is skipped when it already occurs as a substring of the text collected so far. value()
// relies on IsDrawNumber having checked the draw.
std::string RecentPatterns(PatternKind kind, const std::vector<std::string>& drawNumbersNewestFirst)
{
    std::string text;
    for (const auto& number : drawNumbersNewestFirst) {
        if (!IsDrawNumber(number))
            continue;
        std::string pattern;
        switch (kind) {
        case PatternKind::Road:
            pattern = Mod3Pattern(number);
            break;
        case PatternKind::Size:
            pattern = BigSmallPattern(number);
            break;
        case PatternKind::Parity:
            pattern = OddEvenPattern(number).value();
            break;
        case PatternKind::Edge:
            pattern = EdgeMiddlePattern(number);
            break;
        }
        if (text.find(pattern) == std::string::npos)
            text += pattern + ' ';
    }
    return std::string(TrimBlanks(text));
}

// Pairs periods and numbers up to the shorter vector; serial is the last three characters of the
// period. A number whose list cannot be computed keeps an empty list.
std::vector<PairHistoryRow> PairHistory(PairListKind kind, const std::vector<std::string>& periodsNewestFirst,
                                        const std::vector<std::string>& numbersNewestFirst)
{
    std::vector<PairHistoryRow> rows;
    const std::size_t count = std::min(periodsNewestFirst.size(), numbersNewestFirst.size());
    for (std::size_t i = 0; i < count; ++i) {
        PairHistoryRow row;
        const auto& period = periodsNewestFirst[i];
        row.serial = period.size() > 3 ? period.substr(period.size() - 3) : period;
        row.number = numbersNewestFirst[i];
        const auto list = kind == PairListKind::Sums ? PairSums(row.number) : PairDifferences(row.number);
        if (list.ok())
            row.list = *list;
        rows.push_back(std::move(row));
    }
    // omission counts older rows until the same list appears again: lists A, B, C, A give row 0 an
    // omission of 2. Without a later match the count runs to the end, and the oldest row is never
    // given one.
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        if (rows[i].list.empty())
            continue;
        std::size_t gap = 0;
        for (std::size_t j = i + 1; j < rows.size() && rows[j].list != rows[i].list; ++j)
            ++gap;
        rows[i].omission = std::to_string(gap);
    }
    return rows;
}

// Returns the first entry in the given order that is a draw number, or nullopt when none is.
std::optional<std::string> NewestDrawNumber(const std::vector<std::string>& drawNumbersNewestFirst)
{
    for (const auto& number : drawNumbersNewestFirst) {
        if (IsDrawNumber(number))
            return number;
    }
    return std::nullopt;
}

} // namespace qinglan::makers
