#include "TwoStarMaker.h"

#include "MakerTests.h"
#include "model/BetText.h"
#include "text/TextUtil.h"

namespace qinglan::makers {

std::string TwoStarBase(const TwoStarSettings& settings)
{
    if (settings.typed)
        return TidyTypedBets(*settings.typed);
    const std::string tens = DigitsOf(DigitMaskOf(settings.rows[0]));
    const std::string ones = DigitsOf(DigitMaskOf(settings.rows[1]));
    std::string base;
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
    std::vector<char> kills(100, 0);
    if (box.empty())
        return kills;
    for (const auto entry : Split(TrimBlanks(box), " ")) {
        if (entry.empty() || entry.find('*') == std::string_view::npos)
            return Error{std::string(kMessageJunkCompoundFormat)};
        const auto parts = Split(entry, "*");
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

Result<MakerOutcome> MakeTwoStar(const TwoStarSettings& settings)
{
    constexpr int width = 2;
    std::string base = TwoStarBase(settings);
    if (const auto error = CheckBankerChoices(settings.banker))
        return *error;
    auto compound = JunkCompoundKills(settings.compound);
    if (!compound.ok())
        return compound.error();

    std::vector<MakerTest> tests;
    AddBankerTests(tests, settings.banker, width);
    if (!settings.sums.empty())
        tests.push_back(SumTest(settings.sums, width));
    if (!settings.roads.empty())
        tests.push_back(PatternTest(PatternKind::Road, settings.roads, width));
    if (!settings.spans.empty())
        tests.push_back(SpanTest(settings.spans, width));
    if (!settings.size.empty())
        tests.push_back(PatternTest(PatternKind::Size, settings.size, width));
    if (!settings.parity.empty())
        tests.push_back(PatternTest(PatternKind::Parity, settings.parity, width));
    if (!settings.edge.empty())
        tests.push_back(PatternTest(PatternKind::Edge, settings.edge, width));
    if (!TrimBlanks(settings.recent).empty())
        tests.push_back(ListTest("近期开出号", settings.recent, width));
    if (!settings.compound.empty())
        tests.push_back(SetTest("垃圾复式", std::move(compound).value()));
    return RunMakerTests(std::move(base), width, tests);
}

Result<std::string> AddJunkCompound(std::string_view box, std::string_view tensDigits,
                                    std::string_view onesDigits)
{
    const std::string a = DigitsOf(DigitMaskOf(tensDigits));
    const std::string b = DigitsOf(DigitMaskOf(onesDigits));
    if (a.empty() || b.empty())
        return Error{std::string(kMessageIncompleteBrokenGroup)};
    const std::string entry = a + "*" + b;
    std::string text(box);
    if (text.find(entry) == std::string::npos)
        text += " " + entry;
    return std::string(TrimBlanks(text));
}

} // namespace qinglan::makers
