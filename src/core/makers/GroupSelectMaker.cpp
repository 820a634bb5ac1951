/*
 * Makes group-select numbers, which are three-digit numbers whose digits never decrease, so each
 * set of digits appears once. It holds their filter table of numeric tests and the run behind
 * "开始做号". A run builds the base from the chosen kinds and allowed digits, then stops with a notice
 * when the banker or group settings are incomplete. Otherwise it passes the base and the table's
 * tests to RunMakerTests. The complement lists the base numbers of the chosen kinds that are
 * absent from a result text.
 */
#include "GroupSelectMaker.h"

#include "MakerTests.h"
#include "SharedFilters.h"
#include "text/TextUtil.h"
#include "text/Utf8.h"

#include <array>
#include <memory>
#include <vector>

namespace qinglan::makers {

namespace {

constexpr int kWidth = 3;

DigitMask NumberDigits(int n)
{
    // One bit per decimal digit, so a repeated digit sets one bit. For example, 112 gives bits 1
    // and 2.
    return (1U << (n / 100)) | (1U << (n / 10 % 10)) | (1U << (n % 10));
}

bool IsGroupNumber(int n)
{
    // For example, 112 and 123 qualify and 121 does not; this is what keeps each set of digits to
    // one number.
    return n / 100 <= n / 10 % 10 && n / 10 % 10 <= n % 10;
}

// 0 for a number that is no group number, else 2 (组三) or 3 (组六) different digits; 豹子 is neither.
int DistinctDigits(int n)
{
    // For example, 112 gives 2, 123 gives 3, 111 gives 1 (neither kind) and 121 gives 0.
    return IsGroupNumber(n) ? DigitCount(NumberDigits(n)) : 0;
}

bool InBase(int n, bool groupThree, bool groupSix)
{
    const int distinct = DistinctDigits(n);
    return (groupThree && distinct == 2) || (groupSix && distinct == 3);
}

// Each item of the two-digit box kills numbers holding its first and its second character; a
// character that is no digit is never held, and an item of one character asks only for that one.
MakerTest CombosTest(std::string_view cleaned)
{
    // Each item keeps the masks of its first two characters; any further characters are ignored,
    // and an item with a non-digit among its first two is dropped.
    auto items = std::make_shared<std::vector<std::array<DigitMask, 2>>>();
    for (const auto item : Split(cleaned, " ")) {
        const auto characters = ToCodePoints(item);
        std::array<DigitMask, 2> parts{};
        bool possible = true;
        for (std::size_t i = 0; i < 2 && i < characters.size(); ++i) {
            const char32_t c = characters[i];
            if (c >= U'0' && c <= U'9')
                parts[i] = 1U << (c - U'0');
            else
                possible = false;
        }
        if (possible)
            items->push_back(parts);
    }
    return {"二码组合",
            [items](int n) {
                const DigitMask digits = NumberDigits(n);
                for (const auto& item : *items) {
                    // A missing second character leaves a mask of 0, which every number satisfies.
                    // The same digit twice asks only for that digit, so the item "11" kills 123.
                    // The caller's collapsed text has no empty items, and an empty item would kill
                    // every number.
                    if ((item[0] & ~digits) == 0 && (item[1] & ~digits) == 0)
                        return Verdict::Kill;
                }
                return Verdict::Keep;
            },
            {}};
}

} // namespace

const FilterTable<GroupSelectSettings>& FiltersOf(const GroupSelectSettings&)
{
    using S = GroupSelectSettings;
    static const FilterTable<S> table = [] {
        Filter<S> banker = BankerFilter<S>(BankerPart::Digits, kWidth);
        banker.tests = OneTest<S>([](const S& s) -> std::optional<CandidateTest> {
            const DigitMask bankers = DigitMaskOf(s.banker.digits);
            if (bankers == 0)
                return std::nullopt;
            // Counts outside 0 to 3 cannot occur for three digits and are ignored.
            std::array<bool, kWidth + 1> keep{};
            for (const int count : s.banker.counts) {
                if (count >= 0 && count <= kWidth)
                    keep[static_cast<std::size_t>(count)] = true;
            }
            return NumberOnly({"胆码",
                               [bankers, keep](int n) {
                                   // Each distinct digit counts once. For example, with bankers
                                   // "12" and counts {1}, 134 holds one banker digit and is kept,
                                   // while 123 holds two and is killed.
                                   return keep[static_cast<std::size_t>(DigitCount(NumberDigits(n) & bankers))]
                                              ? Verdict::Keep
                                              : Verdict::Kill;
                               },
                               {}});
        });
        // Tested whenever a group count is on: with an empty box no group is hit, and a count of 0
        // cannot be chosen, so every number goes.
        Filter<S> groups = BankerFilter<S>(BankerPart::Groups, kWidth);
        groups.tests = OneTest<S>([](const S& s) -> std::optional<CandidateTest> {
            if (s.banker.groupCounts.empty())
                return std::nullopt;
            auto hitGroups = BankerGroups(CollapseBlanks(s.banker.groups));
            std::array<bool, 9> keep{};
            for (const int count : s.banker.groupCounts) {
                // Only counts from 1 to 8 can be kept.
                if (count >= 1 && count <= 8)
                    keep[static_cast<std::size_t>(count)] = true;
            }
            return NumberOnly({"胆组",
                               [hitGroups = std::move(hitGroups), keep](int n) {
                                   const int hits = GroupHitCount(NumberDigits(n), hitGroups);
                                   // The check hits <= 8 keeps the index inside keep; a number
                                   // hitting more groups is killed.
                                   return hits <= 8 && keep[static_cast<std::size_t>(hits)] ? Verdict::Keep
                                                                                            : Verdict::Kill;
                               },
                               {}});
        });
        Filter<S> sums = SumFilter<S>(kWidth);
        // The form offers sums from 1 to 26 because 000 (sum 0) and 999 (sum 27) are 豹子 and never
        // in the base.
        sums.file = SumsForm(1, 26);
        auto combos = FilterOf<S>("二码组合", &S::combos, "combos");
        combos.tests = OneTest<S>([](const S& s) -> std::optional<CandidateTest> {
            const std::string cleaned = CollapseBlanks(s.combos);
            if (cleaned.empty())
                return std::nullopt;
            return NumberOnly(CombosTest(cleaned));
        });
        combos.example = R"("12")";
        return FilterTable<S>{banker, groups, sums, SpanFilter<S>(kWidth), combos};
    }();
    return table;
}

std::string GroupSelectBase(bool groupThree, bool groupSix)
{
    std::string base;
    // The reserve assumes 90 组三 plus 120 组六 numbers, each three digits and a blank.
    base.reserve(210 * 4);
    for (int n = 0; n < 1000; ++n) {
        if (!InBase(n, groupThree, groupSix))
            continue;
        if (!base.empty())
            base += ' ';
        base += CandidateText(n, kWidth);
    }
    return base;
}

std::string CollapseBlanks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : TrimBlanks(text)) {
        // Only the space character is collapsed; the text is trimmed first, so no blank is left at
        // either end.
        if (c == ' ' && !out.empty() && out.back() == ' ')
            continue;
        out += c;
    }
    return out;
}

GroupSelectRun MakeGroupSelect(const GroupSelectSettings& settings)
{
    GroupSelectRun run;
    if (!settings.groupThree && !settings.groupSix) {
        // A missing kind is reported as information, not as an error, and nothing else is touched.
        run.notice = GroupSelectNotice{std::string(kMessageNoGroupKind), false};
        return run;
    }

    // The base: numbers of the chosen kinds made only of allowed digits.
    const DigitMask allowed = DigitMaskOf(settings.digits);
    std::string base;
    for (int n = 0; n < 1000; ++n) {
        // A number holding any digit outside the allowed ones is left out. For example, with
        // digits "123", 112 is in the base and 114 is not.
        if (!InBase(n, settings.groupThree, settings.groupSix) || (NumberDigits(n) & ~allowed) != 0)
            continue;
        if (!base.empty())
            base += ' ';
        base += CandidateText(n, kWidth);
    }

    const DigitMask bankers = DigitMaskOf(settings.banker.digits);
    // The banker check comes before the boxes are cleaned, so the run carries no cleaned text when
    // it stops here.
    if (bankers != 0 && settings.banker.counts.empty()) {
        run.notice = GroupSelectNotice{std::string(kMessageBankerWithoutCount), true};
        return run;
    }
    run.groups = CollapseBlanks(settings.banker.groups);
    // Tested on the cleaned box, so a box of blanks alone counts as empty.
    if (!run.groups->empty() && settings.banker.groupCounts.empty()) {
        run.notice = GroupSelectNotice{std::string(kMessageGroupsWithoutGroupCount), true};
        return run;
    }
    run.combos = CollapseBlanks(settings.combos);

    const auto tests = NumberTests(FiltersOf(settings), settings);
    auto outcome = RunMakerTests(std::move(base), kWidth, tests);
    // No test here can fail, and the base is clean.
    if (outcome.ok())
        run.outcome = std::move(outcome).value();
    else
        run.notice = GroupSelectNotice{outcome.error().message, true};
    return run;
}

GroupSelectComplementRun GroupSelectComplement(bool groupThree, bool groupSix, std::string_view result)
{
    GroupSelectComplementRun run;
    if (!groupThree && !groupSix) {
        run.notice = GroupSelectNotice{std::string(kMessageNoGroupKind), false};
        return run;
    }
    if (TrimBlanks(result).empty()) {
        run.notice = GroupSelectNotice{std::string(kMessageNothingToComplement), true};
        return run;
    }
    // Presence is judged on the result text as given, so the result need not be in base order or
    // single-spaced.
    const ContainedNumbers present(result, kWidth);
    std::string out;
    for (int n = 0; n < 1000; ++n) {
        if (!InBase(n, groupThree, groupSix) || present.contains(n))
            continue;
        if (!out.empty())
            out += ' ';
        out += CandidateText(n, kWidth);
    }
    run.result = std::move(out);
    return run;
}

} // namespace qinglan::makers
