/*
 * Draws the random number text a plan proposes for a play class and kind, taking every choice from
 * the caller's MixStream so the same stream state yields the same text. MakeProposal dispatches on
 * the kind name. Fixed kinds get a shaped pattern: road digits, class halves or broken groups.
 * Every other kind falls back to a set of distinct digits whose size KindQuantity reads from the
 * name. PlayClassWidth turns the play class into the number of positions these patterns span.
 */
#include "Proposals.h"

#include "model/DigitClass.h"
#include "text/TextUtil.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace qinglan::planserver {
namespace {

// `count` different digits, ascending, as a plan writes them.
std::string DistinctDigits(int count, MixStream& stream)
{
    // Shuffles all ten digits with a Fisher–Yates pass and keeps the first `count`; the swap index
    // below(i + 1) must stay under i + 1. A count outside 1..10 is clamped, so 0 gives one digit
    // and 12 gives all ten.
    std::array<char, 10> digits{};
    std::iota(digits.begin(), digits.end(), '0');
    for (int i = 9; i > 0; --i)
        std::swap(digits[static_cast<std::size_t>(i)], digits[static_cast<std::size_t>(stream.below(i + 1))]);
    count = std::clamp(count, 1, 10);
    std::string text(digits.begin(), digits.begin() + count);
    std::sort(text.begin(), text.end());
    return text;
}

int FirstNumberIn(std::string_view text)
{
    // Only the first digit character counts, and only as a single digit: 单式7x7x7 gives 7, a name
    // such as 杀12码 would give 1, and a text with no digit gives 0.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            return text[i] - '0';
    }
    return 0;
}

std::string Join(const std::string& a, std::string_view separator, const std::string& b)
{
    return a + std::string(separator) + b;
}

// One group per position, each the digits of one of the two halves of a class pair (大/小 …).
std::string ClassPattern(std::string_view kind, int width, MixStream& stream)
{
    // Big/Small is the pair unless the kind names 边中 or 奇偶. With width 3 the result is three class
    // digit sets joined by '*', each picked by its own coin flip.
    DigitClass first = DigitClass::Big;
    DigitClass second = DigitClass::Small;
    if (kind.find("边中") != std::string_view::npos) {
        first = DigitClass::Edge;
        second = DigitClass::Middle;
    } else if (kind.find("奇偶") != std::string_view::npos) {
        first = DigitClass::Odd;
        second = DigitClass::Even;
    }
    std::string text;
    for (int position = 0; position < width; ++position) {
        if (position > 0)
            text += '*';
        text += ClassInfo(stream.below(2) == 0 ? first : second).digits;
    }
    return text;
}

std::string RoadPattern(int width, MixStream& stream)
{
    std::string text;
    // One unseparated road character per position, e.g. "201" for width 3.
    for (int i = 0; i < width; ++i)
        text += static_cast<char>('0' + stream.below(3));
    return text;
}

std::string BrokenGroups(MixStream& stream)
{
    // The ten digits dealt into three groups of 3, 3 and 4.
    std::string all = DistinctDigits(10, stream);
    std::array<char, 10> shuffled{};
    std::copy(all.begin(), all.end(), shuffled.begin());
    // DistinctDigits(10) always returns "0123456789", so this second shuffle decides the groups;
    // the first one still advances the stream.
    for (int i = 9; i > 0; --i)
        std::swap(shuffled[static_cast<std::size_t>(i)],
                  shuffled[static_cast<std::size_t>(stream.below(i + 1))]);
    std::string g1(shuffled.begin(), shuffled.begin() + 3);
    std::string g2(shuffled.begin() + 3, shuffled.begin() + 6);
    std::string g3(shuffled.begin() + 6, shuffled.end());
    // Sorting inside each group keeps the plan's ascending style, e.g. "147*039*2568".
    for (auto* group : {&g1, &g2, &g3})
        std::sort(group->begin(), group->end());
    return g1 + "*" + g2 + "*" + g3;
}

} // namespace

int PlayClassWidth(std::string_view playClass)
{
    if (playClass == "二星")
        return 2;
    if (playClass == "三星")
        return 3;
    if (playClass == "四星")
        return 4;
    if (playClass == "五星")
        return 5;
    return 0;
}

int KindQuantity(std::string_view kind)
{
    // Only names that carry their count are read. Index 3 is the byte right after 杀 in its
    // three-byte UTF-8 form, so 杀2码 qualifies while 杀合尾 does not. Any other kind, or a named one
    // without a digit, yields 1.
    const bool named = StartsWith(kind, "单式") || StartsWith(kind, "复式") || StartsWith(kind, "五星") ||
                       kind.find("胆码") != std::string_view::npos ||
                       (StartsWith(kind, "杀") && kind.size() > 3 && kind[3] >= '1' && kind[3] <= '9');
    const int number = named ? FirstNumberIn(kind) : 0;
    return number > 0 ? number : 1;
}

std::string MakeProposal(std::string_view playClass, std::string_view kind, MixStream& stream)
{
    // An unknown class (width 0) spans two positions, the same as 二星.
    const int width = std::max(PlayClassWidth(playClass), 2);
    if (StartsWith(kind, "单式")) {
        // 单式7x7x7: one group of 7 digits per position.
        const int size = FirstNumberIn(kind);
        // The group count is the number of 'x' plus one, but every group takes the size given by
        // the first digit, so 单式8x7 gives two groups of eight.
        const int groups = static_cast<int>(std::count(kind.begin(), kind.end(), 'x')) + 1;
        std::string text;
        for (int g = 0; g < groups; ++g)
            text += (g > 0 ? "*" : "") + DistinctDigits(size, stream);
        return text;
    }
    if (kind == "杀合尾")
        return DistinctDigits(2, stream);
    if (kind == "杀跨度")
        return std::string(1, static_cast<char>('0' + stream.below(10)));
    if (kind == "杀012路") {
        std::string first = RoadPattern(width, stream);
        std::string second = RoadPattern(width, stream);
        return Join(first, ",", second);
    }
    if (kind == "杀边中" || kind == "杀大小" || kind == "杀奇偶") {
        // Only a four-position class gets two comma-joined patterns; every other width gets one.
        if (width == 4) {
            std::string first = ClassPattern(kind, width, stream);
            std::string second = ClassPattern(kind, width, stream);
            return Join(first, ",", second);
        }
        return ClassPattern(kind, width, stream);
    }
    if (kind == "杀二码组合") {
        // A five-position class takes one pair; every other width takes two comma-joined pairs.
        if (width == 5)
            return DistinctDigits(2, stream);
        std::string first = DistinctDigits(2, stream);
        std::string second = DistinctDigits(2, stream);
        return Join(first, ",", second);
    }
    if (kind == "杀断组")
        return BrokenGroups(stream);
    // 杀N码, N胆码, 复式N码, 五星N胆: N different digits.
    return DistinctDigits(KindQuantity(kind), stream);
}

} // namespace qinglan::planserver
