/*
 * Builds the four-star maker's filter table, in which every test reads a candidate as text, and
 * runs generation with it. Candidates come either from a typed base split into entries or from
 * every combination of the four digit rows. Each candidate is checked against the tests in table
 * order, and only the first test that kills it is credited in the outcome. Survivors are joined by
 * blanks. A candidate of exactly four digits is judged once and its verdict is cached by its
 * value. The file also adds three-digit combos, reads period counts and extracts recent 012 road
 * patterns from draws.
 */
#include "FourStarMaker.h"

#include "MakerTests.h"
#include "SharedFilters.h"
#include "ThreeStarMaker.h"
#include "model/BetText.h"
#include "model/Classification.h"
#include "text/StringBulider.h"
#include "text/TextUtil.h"
#include "text/Utf8.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qinglan::makers {

namespace {

// The width of a four-star number, used for the filters' width, for the size of the verdict cache
// and for sizing the output of four-digit entries.
constexpr int kWidth = 4;

// One test of the four-star maker. Candidates are texts: a typed entry may have any length and
// any characters, so every test reads the entry as text, as the other makers' tests read numbers.
struct EntryTest
{
    std::string name;
    // Returns true when the entry must be removed; the name is what the outcome counts its kills
    // under.
    std::function<bool(std::string_view entry)> kills;
};

// An empty text counts as digits because the loop never runs, so callers that need a non-empty
// number check the length themselves.
bool IsDigits(std::string_view text)
{
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Whether a text holds the character (code point) at the start of the piece.
bool HoldsText(std::string_view text, std::string_view piece)
{
    // Despite the comment above, this looks for the whole piece anywhere in the text; an empty
    // piece is always found.
    return text.find(piece) != std::string_view::npos;
}

// The code points of a text, each as its own UTF-8 text.
std::vector<std::string> Characters(std::string_view text)
{
    std::vector<std::string> characters;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        // NextCodePoint must move pos past at least one byte, or this loop never ends.
        NextCodePoint(text, pos);
        characters.emplace_back(text.substr(start, pos - start));
    }
    return characters;
}

EntryTest BankerTest(const BankerSettings& banker)
{
    const DigitMask bankers = DigitMaskOf(banker.digits);
    // Kills the entry when the banker count measured under the chosen mode is not one of the
    // chosen counts.
    return {"胆码", [bankers, counts = banker.counts, mode = banker.countMode](std::string_view n) {
                return counts.count(BankerCount(n, bankers, mode)) == 0;
            }};
}

// A group is hit when it holds a character of the entry; an empty group (two blanks in a row)
// is hit by nothing.
EntryTest GroupTest(const BankerSettings& banker)
{
    std::vector<std::string> groups;
    std::vector<DigitMask> masks; // what a number of digits only can hit
    // Splitting the trimmed box on single blanks makes two blanks in a row yield an empty group,
    // which the text path below never hits.
    for (const auto piece : Split(TrimBlanks(banker.groups), " ")) {
        groups.emplace_back(piece);
        masks.push_back(DigitMaskOf(piece));
    }
    return {"胆组", [groups = std::move(groups), masks = std::move(masks),
                     counts = banker.groupCounts](std::string_view n) {
                // An entry made only of digits is counted through digit masks; any other entry is
                // matched character by character against each group's text.
                if (IsDigits(n))
                    return counts.count(GroupHitCount(DigitMaskOf(n), masks)) == 0;
                const auto characters = Characters(n);
                int hits = 0;
                for (const auto& group : groups) {
                    bool hit = false;
                    for (const auto& c : characters)
                        hit = hit || HoldsText(group, c);
                    hits += hit ? 1 : 0;
                }
                return counts.count(hits) == 0;
            }};
}

EntryTest ComboTest(std::string_view combos)
{
    // The box is parsed once, and the shared pointer lets every copy of the test use the same
    // parse.
    auto parsed = std::make_shared<const ThreeDigitCombos>(combos);
    return {"三码组合", [parsed](std::string_view n) {
                return IsDigits(n) ? parsed->killsDigits(DigitMaskOf(n)) : parsed->killsText(n);
            }};
}

EntryTest ValueTest(std::string name, const std::set<int>& values, int (*measure)(std::string_view))
{
    // Kills when the measured value of the entry is among the chosen values; an empty choice is
    // filtered out before this is built.
    return {std::move(name), [values, measure](std::string_view n) { return values.count(measure(n)) > 0; }};
}

EntryTest ChosenPatternTest(std::string name, const std::vector<std::string>& chosen,
                            std::function<std::optional<std::string>(std::string_view)> pattern)
{
    // Duplicate choices collapse in the set.
    std::set<std::string, std::less<>> set(chosen.begin(), chosen.end());
    return {std::move(name), [set = std::move(set), pattern = std::move(pattern)](std::string_view n) {
                const auto p = pattern(n);
                // An entry for which the pattern gives nothing is never killed by this test.
                return p && set.count(*p) > 0;
            }};
}

EntryTest ContainmentTest(std::string name, std::string_view list,
                          std::function<std::string(std::string_view)> textOf)
{
    // Texts of digits up to five long are looked up in tables of what the list holds.
    auto tables = std::make_shared<std::array<ContainedNumbers, kMaxWidth + 1>>();
    // The tables are built once per settings, one for each width from 1 to kMaxWidth, so each
    // entry costs a table lookup instead of a text search.
    const std::string_view trimmed = TrimBlanks(list);
    for (int width = 1; width <= kMaxWidth; ++width)
        (*tables)[static_cast<std::size_t>(width)] = ContainedNumbers(trimmed, width);
    return {std::move(name), [list = std::string(trimmed), tables, textOf = std::move(textOf)](std::string_view n) {
                const std::string text = textOf(n);
                // The table index is the text's length, between 1 and kMaxWidth, so it stays
                // inside the array of kMaxWidth + 1 tables. Any other text, such as one with a
                // letter, is searched for directly in the trimmed list.
                if (!text.empty() && text.size() <= kMaxWidth && IsDigits(text))
                    return (*tables)[text.size()].contains(std::stoi(text));
                return HoldsText(list, text);
            }};
}

// A four-star test as the filter table holds it: read as text only.
std::optional<CandidateTest> AsText(EntryTest test)
{
    // Only the text test is filled in; the other two parts are left empty.
    return CandidateTest{{std::move(test.name), {}, {}}, std::move(test.kills)};
}

template <class Make> auto TextTest(Make make)
{
    // A maker that returns no EntryTest makes the filter add no test for these settings, so an
    // unused control costs nothing during generation.
    return OneTest<FourStarSettings>([make](const FourStarSettings& s) -> std::optional<CandidateTest> {
        std::optional<EntryTest> test = make(s);
        return test ? AsText(std::move(*test)) : std::nullopt;
    });
}

} // namespace

// The table is built on the first call and reused. The settings argument only selects this
// overload; each filter's closure reads the actual settings when tests are collected.
const FilterTable<FourStarSettings>& FiltersOf(const FourStarSettings&)
{
    using S = FourStarSettings;
    static const FilterTable<S> table = [] {
        Filter<S> banker = BankerFilter<S>(BankerPart::Digits, kWidth);
        banker.tests = TextTest([](const S& s) -> std::optional<EntryTest> {
            // No banker digit chosen means no banker test.
            if (DigitMaskOf(s.banker.digits) == 0)
                return std::nullopt;
            return BankerTest(s.banker);
        });
        Filter<S> groups = BankerFilter<S>(BankerPart::Groups, kWidth);
        groups.tests = TextTest([](const S& s) -> std::optional<EntryTest> {
            if (TrimBlanks(s.banker.groups).empty())
                return std::nullopt;
            return GroupTest(s.banker);
        });
        auto combos = FilterOf<S>("三码组合", &S::combos, "combos");
        combos.tests = TextTest([](const S& s) -> std::optional<EntryTest> {
            if (TrimBlanks(s.combos).empty())
                return std::nullopt;
            return ComboTest(s.combos);
        });
        combos.example = R"("123")";
        // 和值 and 跨度 of the entry's digits, and the pattern toggles of its characters.
        const auto value = [](Filter<S> f, std::set<int> S::*member, int (*measure)(std::string_view)) {
            f.tests = TextTest([name = f.name, member, measure](const S& s) -> std::optional<EntryTest> {
                if ((s.*member).empty())
                    return std::nullopt;
                return ValueTest(std::string(name), s.*member, measure);
            });
            return f;
        };
        // Same shape as the value helper, for the size, parity and edge toggles; each test kills
        // entries whose pattern is one of the chosen ones.
        const auto pattern = [](PatternKind kind, std::vector<std::string> S::*member, std::string_view key,
                                std::string_view example, std::optional<std::string> (*patternOf)(std::string_view)) {
            auto f = PatternChoiceFilter<S>(kind, member, key, kWidth, example);
            f.tests = TextTest([kind, member, patternOf](const S& s) -> std::optional<EntryTest> {
                if ((s.*member).empty())
                    return std::nullopt;
                return ChosenPatternTest(std::string(PatternKindName(kind)), s.*member, patternOf);
            });
            return f;
        };
        const auto sums = value(SumFilter<S>(kWidth), &S::sums, &DigitSum);
        const auto spans = value(SpanFilter<S>(kWidth), &S::spans, &DigitSpan);
        const auto size = pattern(PatternKind::Size, &S::size, "size", R"(["大小大小"])", [](std::string_view n) {
            return std::optional<std::string>(BigSmallPattern(n));
        });
        const auto parity = pattern(PatternKind::Parity, &S::parity, "parity", R"(["奇偶奇偶"])",
                                    [](std::string_view n) -> std::optional<std::string> {
                                        auto pattern = OddEvenPattern(n);
                                        // A text without a parity pattern gives no pattern, so the
                                        // parity test keeps it.
                                        if (!pattern.ok())
                                            return std::nullopt; // no pattern, so no 奇偶 kill
                                        return std::move(pattern).value();
                                    });
        const auto edge = pattern(PatternKind::Edge, &S::edge, "edge", R"(["边中边中"])", [](std::string_view n) {
            return std::optional<std::string>(EdgeMiddlePattern(n));
        });
        auto roads = FilterOf<S>("012路", &S::roadText, "roadText");
        roads.tests = TextTest([](const S& s) -> std::optional<EntryTest> {
            if (TrimBlanks(s.roadText).empty())
                return std::nullopt;
            // Each entry's mod-3 pattern is looked up in the road box.
            return ContainmentTest("012路", s.roadText, [](std::string_view n) { return Mod3Pattern(n); });
        });
        roads.refill = {RefillKind::Box, RefillPositions::FourDigits, "0000"};
        roads.example = R"("0120")";
        auto recent = FilterOf<S>("近期开出号", &S::recent, "recent");
        recent.tests = TextTest([](const S& s) -> std::optional<EntryTest> {
            if (TrimBlanks(s.recent).empty())
                return std::nullopt;
            // Here the entry itself is looked up in the recent box.
            return ContainmentTest("近期开出号", s.recent, [](std::string_view n) { return std::string(n); });
        });
        recent.refill = {RefillKind::Box, RefillPositions::FourDigits, "0000"};
        recent.example = R"("1234")";
        // This order is the order of the tests in generation, and so decides which filter is
        // credited when several would kill the same entry.
        return FilterTable<S>{banker, groups, combos, sums, spans, size, parity, edge, roads, recent};
    }();
    return table;
}

namespace {

// Index of the first test that kills the entry, -1 when none does.
int FirstKiller(std::string_view entry, const std::vector<CandidateTest>& tests)
{
    // Stops at the first match, so each entry is counted under exactly one test.
    for (std::size_t i = 0; i < tests.size(); ++i) {
        if (tests[i].killsText(entry))
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

std::vector<std::string> FourStarCandidates(const FourStarSettings& settings)
{
    std::vector<std::string> candidates;
    // A typed base replaces the rows entirely.
    if (settings.typed) {
        for (const auto entry : BetItems(*settings.typed))
            candidates.emplace_back(entry);
        return candidates;
    }
    std::array<std::string, 4> rows;
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = DigitsOf(DigitMaskOf(settings.rows[i]));
    // An empty row makes the product zero, so there are no candidates.
    candidates.reserve(rows[0].size() * rows[1].size() * rows[2].size() * rows[3].size());
    // The first row is the outermost loop, which makes ascending rows give ascending numbers.
    for (const char i : rows[0])
        for (const char j : rows[1])
            for (const char k : rows[2])
                for (const char l : rows[3])
                    candidates.push_back({i, j, k, l});
    return candidates;
}

Result<MakerOutcome> MakeFourStar(const FourStarSettings& settings)
{
    // A bad banker choice returns its error before any test is built or any candidate is made.
    if (const auto error = CheckBankerChoices(settings.banker))
        return *error;
    std::vector<CandidateTest> tests;
    AddFilterTests(tests, FiltersOf(settings), settings);
    MakerOutcome outcome;
    // outcome.kills is parallel to tests, so the index from FirstKiller addresses the right
    // counter.
    for (const auto& test : tests)
        outcome.kills.push_back({test.number.name, 0});

    const auto candidates = FourStarCandidates(settings);
    // Four-digit entries come back often (every candidate of the rows, repeats of a typed base):
    // each is judged once.
    std::vector<std::int8_t> judged(static_cast<std::size_t>(CandidateCount(kWidth)), -2);
    StringBulider result;
    // Sized for four-character entries plus a blank each.
    result.SetCapacity(static_cast<std::int32_t>(candidates.size() * (kWidth + 1)));
    for (const auto& entry : candidates) {
        int killer = 0;
        // Only entries of exactly four digits use the cache. A typed "123" is three long and is
        // judged every time, while "0123" is cached under 123.
        if (entry.size() == kWidth && IsDigits(entry)) {
            auto& known = judged[static_cast<std::size_t>(std::stoi(entry))];
            if (known == -2)
                known = static_cast<std::int8_t>(FirstKiller(entry, tests));
            killer = known;
        } else {
            killer = FirstKiller(entry, tests);
        }
        if (killer >= 0) {
            ++outcome.kills[static_cast<std::size_t>(killer)].killed;
            continue;
        }
        result.Append(' ');
        result.Append(entry);
    }
    // Trimming removes the blank that comes before the first survivor.
    outcome.result = std::string(TrimBlanks(result.View()));
    return outcome;
}

Result<std::string> AddThreeDigitCombo(std::string_view box, std::string_view first, std::string_view second,
                                       std::string_view third)
{
    // Every row must hold something; the second and third rows are joined into one text before
    // AddCombo receives them.
    if (first.empty() || second.empty() || third.empty())
        return Error{std::string(kMessageIncompleteCombo)};
    return AddCombo(box, first, std::string(second) + std::string(third));
}

PositionSet FourDigitPositions(FourDigits which)
{
    // Parsing these fixed position texts is expected to succeed, so value() is called without a
    // check.
    return PositionSet::parse(which == FourDigits::First ? "1234" : "2345").value();
}

std::optional<double> NumberValue(std::string_view text)
{
    text = TrimBlanks(text);
    std::string_view unsigned_ = text;
    // The sign is stripped only for the check; stod receives the signed, trimmed text.
    if (!unsigned_.empty() && (unsigned_.front() == '+' || unsigned_.front() == '-'))
        unsigned_.remove_prefix(1);
    int digits = 0;
    int points = 0;
    for (const char c : unsigned_) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else
            return std::nullopt;
    }
    // For example, "." has no digit and "1.2.3" has two points, so both are rejected; "1e5" is
    // rejected earlier because 'e' is not allowed.
    if (digits == 0 || points > 1)
        return std::nullopt;
    return std::stod(std::string(text));
}

Result<std::optional<int>> FourStarPeriodCount(std::string_view text)
{
    const auto value = NumberValue(text);
    if (!value)
        return Error{std::string(kMessageBadPeriods)};
    const std::string_view trimmed = TrimBlanks(text);
    // Anything that reads as a number but is not plain digits gives no count. For example, "12.5",
    // "-3", "+5" and "1234567" (more than six digits) give none, while "12" gives 12. The limit of
    // six digits keeps stoi within int.
    if (!IsDigits(trimmed) || trimmed.size() > 6)
        return std::optional<int>();
    return std::optional<int>(std::stoi(std::string(trimmed)));
}

std::string CollectRecentRoads(const std::vector<std::string>& drawNumbersNewestFirst, FourDigits which)
{
    const PositionSet positions = FourDigitPositions(which);
    std::string list;
    for (const auto& number : drawNumbersNewestFirst) {
        // A missing result has no road pattern; taken as one it would kill every number whose
        // pattern holds 00.
        if (!IsDrawNumber(number))
            continue;
        const std::string pattern = Mod3Pattern(*SubNumber(number, positions));
        // Draws are read newest first, so each pattern keeps its newest position in the list.
        if (list.find(pattern) != std::string::npos)
            continue;
        list += pattern;
        list += ' ';
    }
    return std::string(TrimBlanks(list));
}

} // namespace qinglan::makers
