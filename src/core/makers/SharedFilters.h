#pragma once

// Entries of the filter tables that several makers share: the banker filters, 和值, 跨度, the
// pattern toggles and the recent-numbers box, each for a maker of the given width.

#include "FilterTable.h"
#include "MakerTests.h"
#include "text/TextUtil.h"

#include <cstddef>
#include <string>

namespace qinglan::makers {

inline std::size_t PowerOf(std::size_t base, int exponent)
{
    std::size_t result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= base;
    return result;
}

// 胆码 (the digits part) or 胆组 (the groups part) tested on numbers of the width (the makers of
// digit rows).
template <class S> Filter<S> BankerFilter(BankerPart part, int width)
{
    const bool digits = part == BankerPart::Digits;
    auto f = FilterOf<S>(digits ? "胆码" : "胆组", part, digits ? "bankerDigits" : "groups");
    f.tests = OneTest<S>([digits, width](const S& s) -> std::optional<CandidateTest> {
        auto test = digits ? BankerDigitTest(s.banker, width) : BankerGroupTest(s.banker, width);
        return test ? NumberOnly(std::move(*test)) : std::nullopt;
    });
    f.example = digits ? R"("12")" : R"("12 34")";
    return f;
}

// The file forms of 和值 and 跨度: whole numbers of their range, each at most once.
inline FilterFileForm SumsForm(int low, int high)
{
    return {low, high, {}, static_cast<std::size_t>(high - low + 1)};
}

// 和值 and 跨度: the values of the digits' sum or span that are on.
template <class S> Filter<S> SumFilter(int width)
{
    auto f = FilterOf<S>("和值", &S::sums, "sums", SumsForm(0, 9 * width));
    f.tests = OneTest<S>([width](const S& s) {
        return s.sums.empty() ? std::nullopt : NumberOnly(SumTest(s.sums, width));
    });
    f.example = "[10]";
    return f;
}
template <class S> Filter<S> SpanFilter(int width)
{
    auto f = FilterOf<S>("跨度", &S::spans, "spans", SumsForm(0, 9));
    f.tests = OneTest<S>([width](const S& s) {
        return s.spans.empty() ? std::nullopt : NumberOnly(SpanTest(s.spans, width));
    });
    f.example = "[3]";
    return f;
}

// A pattern kind's toggles: the patterns that are on, each one of the kind's patterns.
template <class S>
Filter<S> PatternChoiceFilter(PatternKind kind, std::vector<std::string> S::*member, std::string_view key, int width,
                              std::string_view example)
{
    const std::size_t base = kind == PatternKind::Road ? 3 : 2;
    auto f = FilterOf<S>(PatternKindName(kind), member, key,
                {0, 0, [kind, width](const std::string& text) { return IsPattern(kind, text, width); },
                 PowerOf(base, width)});
    f.tests = OneTest<S>([kind, member, width](const S& s) -> std::optional<CandidateTest> {
        if ((s.*member).empty())
            return std::nullopt;
        return NumberOnly(PatternTest(kind, s.*member, width));
    });
    f.example = example;
    return f;
}

// 杀最近开出号 of the two- and three-star makers, which an extraction refills at any positions.
template <class S> Filter<S> RecentFilter(int width, std::string_view filler)
{
    auto f = FilterOf<S>("近期开出号", &S::recent, "recent");
    f.tests = OneTest<S>([width](const S& s) -> std::optional<CandidateTest> {
        if (TrimBlanks(s.recent).empty())
            return std::nullopt;
        return NumberOnly(ListTest("近期开出号", s.recent, width));
    });
    f.refill = {RefillKind::Box, RefillPositions::Any, filler};
    f.example = R"("12")";
    return f;
}

} // namespace qinglan::makers
