/*
 * Builds the two-star base of 十 and 个 digit pairs, its filter table, and the add helper for the
 * junk-compound box. MakeTwoStar tidies or expands the base, validates banker choices and the
 * compound box so their messages stop generation early, then runs the tests built from the shared,
 * once-built FiltersOf table.
 */
#include "TwoStarMaker.h"

#include "MakerTests.h"
#include "SharedFilters.h"
#include "model/BetText.h"
#include "text/TextUtil.h"

namespace qinglan::makers {

std::string TwoStarBase(const TwoStarSettings& settings)
{
    // A typed list overrides the two rows.
    if (settings.typed)
        return TidyTypedBets(*settings.typed);
    const std::string tens = DigitsOf(DigitMaskOf(settings.rows[0]));
    const std::string ones = DigitsOf(DigitMaskOf(settings.rows[1]));
    std::string base;
    // 100 pairs at three characters each, counting the separating blank.
    base.reserve(300);
    for (const char j : tens) {
        for (const char k : ones) {
            base += j;
            base += k;
            base += ' ';
        }
    }
    return std::string(TrimBlanks(base));
}

namespace {

// The compound kill list: every pair of a digit of A and a digit of B of each A*B entry. Only
// digits can match a number, so the list is kept as the set of two-digit numbers it holds.
Result<std::vector<char>> JunkCompoundKills(std::string_view box)
{
    // One flag per value 00 to 99. An empty box kills nothing.
    std::vector<char> kills(100, 0);
    if (box.empty())
        return kills;
    for (const auto entry : Split(TrimBlanks(box), " ")) {
        // Every entry, including an empty one left by two blanks in a row, must contain a '*' or
        // the whole box is rejected.
        if (entry.empty() || entry.find('*') == std::string_view::npos)
            return Error{std::string(kMessageJunkCompoundFormat)};
        const auto parts = Split(entry, "*");
        // Only the first two '*'-separated parts are paired. Non-digit characters are skipped
        // rather than rejected, so "12*34" marks 13, 14, 23 and 24.
        for (const char a : parts[0]) {
            for (const char b : parts[1]) {
                if (a >= '0' && a <= '9' && b >= '0' && b <= '9')
                    kills[static_cast<std::size_t>((a - '0') * 10 + (b - '0'))] = 1;
            }
        }
    }
    return kills;
}

} // namespace

const FilterTable<TwoStarSettings>& FiltersOf(const TwoStarSettings&)
{
    using S = TwoStarSettings;
    constexpr int width = 2;
    // Built once on first use. The compound filter comes last, after the recent-numbers filter.
    static const FilterTable<S> table = [] {
        auto compound = FilterOf<S>("垃圾复式", &S::compound, "compound");
        compound.tests = OneTest<S>([](const S& s) -> std::optional<CandidateTest> {
            if (s.compound.empty())
                return std::nullopt;
            auto kills = JunkCompoundKills(s.compound);
            if (!kills.ok()) // generation has stopped on it before the tests are built
                return std::nullopt;
            return NumberOnly(SetTest("垃圾复式", std::move(kills).value()));
        });
        compound.example = R"("12*34")";
        return FilterTable<S>{
            BankerFilter<S>(BankerPart::Digits, width),
            BankerFilter<S>(BankerPart::Groups, width),
            SumFilter<S>(width),
            PatternChoiceFilter<S>(PatternKind::Road, &S::roads, "roads", width, R"(["01"])"),
            SpanFilter<S>(width),
            PatternChoiceFilter<S>(PatternKind::Size, &S::size, "size", width, R"(["大小"])"),
            PatternChoiceFilter<S>(PatternKind::Parity, &S::parity, "parity", width, R"(["奇偶"])"),
            PatternChoiceFilter<S>(PatternKind::Edge, &S::edge, "edge", width, R"(["边中"])"),
            RecentFilter<S>(width, "00"),
            compound,
        };
    }();
    return table;
}

Result<MakerOutcome> MakeTwoStar(const TwoStarSettings& settings)
{
    constexpr int width = 2;
    std::string base = TwoStarBase(settings);
    if (const auto error = CheckBankerChoices(settings.banker))
        return *error;
    // Validated here so that a format error is returned before any test runs.
    if (const auto compound = JunkCompoundKills(settings.compound); !compound.ok())
        return compound.error();
    return RunMakerTests(std::move(base), width, NumberTests(FiltersOf(settings), settings));
}

Result<std::string> AddJunkCompound(std::string_view box, std::string_view tensDigits,
                                    std::string_view onesDigits)
{
    const std::string a = DigitsOf(DigitMaskOf(tensDigits));
    const std::string b = DigitsOf(DigitMaskOf(onesDigits));
    // Either row yielding no digits is an error, reported with the incomplete-group message.
    if (a.empty() || b.empty())
        return Error{std::string(kMessageIncompleteBrokenGroup)};
    const std::string entry = a + "*" + b;
    std::string text(box);
    // Duplicates are found by substring search. Trimming drops the leading blank when the box was
    // empty, so tens "12" and ones "3" give "12*3".
    if (text.find(entry) == std::string::npos)
        text += " " + entry;
    return std::string(TrimBlanks(text));
}

} // namespace qinglan::makers
