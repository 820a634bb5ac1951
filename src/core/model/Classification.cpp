/*
 * Classifies runs of digits for the number windows: sums, spans, per-digit patterns, group shapes
 * and pair values. The procedures that take any text walk code points through NextCodePoint and
 * turn each one into a digit with DigitValue, so a character that is no digit weighs 0.
 * OddEvenPattern and the pair procedures instead check bytes with IsDigitText and refuse such
 * text. Group shapes come from CountRepeats, and each shape is chosen by one of its two counts.
 */
#include "Classification.h"

#include "DrawNumber.h"
#include "text/Utf8.h"

#include <array>
#include <cstdlib>

namespace qinglan {
namespace {

int DigitValue(char32_t cp)
{
    // Anything outside '0'-'9', such as a Chinese character, maps to 0 rather than failing.
    return cp >= U'0' && cp <= U'9' ? static_cast<int>(cp - U'0') : 0;
}

template <class PerDigit>
std::string MapDigits(std::string_view text, PerDigit perDigit)
{
    std::string out;
    // Three bytes per input byte covers the longest mark written, a CJK character of three UTF-8
    // bytes.
    out.reserve(text.size() * 3);
    // There is no increment here: the loop relies on NextCodePoint moving pos past the character
    // it returns.
    for (std::size_t pos = 0; pos < text.size();)
        out += perDigit(NextCodePoint(text, pos));
    return out;
}

// d = number of distinct characters, p = number of equal pairs of places.
struct RepeatCounts
{
    int distinct = 0;
    int equalPairs = 0;
};

// Example "1123": the second 1 meets one earlier equal character, so equalPairs is 1 and distinct
// is 3.
RepeatCounts CountRepeats(const std::u32string& chars)
{
    RepeatCounts counts;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        bool seenBefore = false;
        for (std::size_t j = 0; j < i; ++j) {
            if (chars[j] == chars[i]) {
                ++counts.equalPairs;
                seenBefore = true;
            }
        }
        if (!seenBefore)
            ++counts.distinct;
    }
    return counts;
}

template <class PairValue>
Result<std::string> DistinctPairValues(std::string_view digits, PairValue pairValue)
{
    if (digits.size() < 2)
        return Error{"至少需要两个数字：" + std::string(digits)};
    if (!IsDigitText(digits))
        return Error{"只能包含数字：" + std::string(digits)};
    // Two digits sum to at most 18, so nineteen slots cover every sum and difference, and walking
    // them in index order gives the ascending output. Example "135": sums 4, 6, 8 give "4,6,8";
    // differences 2, 4, 2 give "2,4".
    std::array<bool, 19> seen{};
    for (std::size_t i = 0; i < digits.size(); ++i) {
        for (std::size_t j = i + 1; j < digits.size(); ++j)
            seen[static_cast<std::size_t>(pairValue(digits[i] - '0', digits[j] - '0'))] = true;
    }
    std::string out;
    for (std::size_t value = 0; value < seen.size(); ++value) {
        if (!seen[value])
            continue;
        if (!out.empty())
            out += ',';
        out += std::to_string(value);
    }
    return out;
}

} // namespace

int DigitSum(std::string_view text)
{
    int sum = 0;
    for (std::size_t pos = 0; pos < text.size();)
        sum += DigitValue(NextCodePoint(text, pos));
    return sum;
}

int DigitSpan(std::string_view text)
{
    // Starting at the opposite extremes lets the first digit set both bounds. Example "80317":
    // smallest 0, largest 8, span 8.
    int smallest = 9;
    int largest = 0;
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count) {
        const int value = DigitValue(NextCodePoint(text, pos));
        smallest = std::min(smallest, value);
        largest = std::max(largest, value);
    }
    return count < 2 ? 0 : largest - smallest;
}

std::string Mod3Pattern(std::string_view text)
{
    // Example "80317" gives "20011".
    return MapDigits(text, [](char32_t cp) { return std::string(1, static_cast<char>('0' + DigitValue(cp) % 3)); });
}

std::string BigSmallPattern(std::string_view text)
{
    return MapDigits(text, [](char32_t cp) { return DigitValue(cp) >= 5 ? "大" : "小"; });
}

std::string EdgeMiddlePattern(std::string_view text)
{
    return MapDigits(text, [](char32_t cp) {
        // Tests the character itself rather than its DigitValue, so a character that is no digit
        // gives 中.
        const bool edge = cp == U'0' || cp == U'1' || cp == U'7' || cp == U'8' || cp == U'9';
        return edge ? "边" : "中";
    });
}

Result<std::string> OddEvenPattern(std::string_view text)
{
    if (!IsDigitText(text))
        return Error{"只能包含数字：" + std::string(text)};
    std::string out;
    // Empty text passes the check and gives the empty string.
    for (char c : text)
        out += (c - '0') % 2 == 0 ? "偶" : "奇";
    return out;
}

std::string GroupShape2(std::string_view text)
{
    const auto chars = ToCodePoints(text);
    return chars.size() == 2 && chars[0] == chars[1] ? "对子" : "";
}

std::string GroupShape3(std::string_view text)
{
    const auto chars = ToCodePoints(text);
    if (chars.size() != 3)
        return {};
    // Two distinct characters means one of them repeats, which is 组三.
    switch (CountRepeats(chars).distinct) {
    case 1: return "豹子";
    case 3: return "组六";
    default: return "组三";
    }
}

std::string GroupShape4(std::string_view text)
{
    const auto chars = ToCodePoints(text);
    if (chars.size() != 4)
        return {};
    // One pair counts 1, two pairs 2, three of a kind 3; four of a kind makes 6 and falls to the
    // empty default.
    switch (CountRepeats(chars).equalPairs) {
    case 0: return "组24";
    case 1: return "组12";
    case 2: return "组 6";
    case 3: return "组 4";
    default: return {};
    }
}

std::string GroupShape5(std::string_view text)
{
    const auto chars = ToCodePoints(text);
    if (chars.size() != 5)
        return {};
    const auto counts = CountRepeats(chars);
    // A full house counts 3+1=4 pairs and four of a kind 6; five equal characters make 10 and give
    // the empty text.
    switch (counts.equalPairs) {
    case 0: return "组120";
    case 1: return "组 60";
    case 2: return "组 30";
    case 3: return "组 20"; // three of a kind: d = 3
    case 4: return "组 10";
    case 6: return "组  5";
    default: return {};
    }
}

Result<std::string> PairSums(std::string_view digits)
{
    return DistinctPairValues(digits, [](int a, int b) { return a + b; });
}

Result<std::string> PairDifferences(std::string_view digits)
{
    return DistinctPairValues(digits, [](int a, int b) { return std::abs(a - b); });
}

} // namespace qinglan
