#pragma once

#include "MakerModel.h"
#include "MakerPipeline.h"

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan::makers {

// The tests every maker shares, built once per generation with what can be precomputed.

// The banker-digit and banker-group checks that stop generation before any candidate is tested.
std::optional<Error> CheckBankerChoices(const BankerSettings& banker);

// The banker test (none when no banker digit is on) and the banker-group test (none for an empty
// trimmed group text); the makers apply them in that order, before any other.
std::optional<MakerTest> BankerDigitTest(const BankerSettings& banker, int width);
std::optional<MakerTest> BankerGroupTest(const BankerSettings& banker, int width);

// Kills by DigitSum / DigitSpan equal to a chosen value.
MakerTest SumTest(const std::set<int>& sums, int width);
MakerTest SpanTest(const std::set<int>& spans, int width);

// Per-digit classes whose patterns the kill toggles name.
enum class PatternKind
{
    Road,
    Size,
    Parity,
    Edge
};
// Every pattern of the kind for the width in toggle order: road patterns ascending as numbers,
// the others in counting order with the first class (大, 奇, 边) first.
std::vector<std::string> PatternsOf(PatternKind kind, int width);
// The toggle name of a pattern: the road pattern prefixed (l012), or the pinyin of each class
// (大小 -> "daxiao").
std::string PatternToggleName(PatternKind kind, std::string_view pattern);
// Whether the text is a pattern of the kind for the width.
bool IsPattern(PatternKind kind, std::string_view pattern, int width);
std::string_view PatternKindName(PatternKind kind); // 012路, 大小, 奇偶, 边中

// Kills numbers whose pattern of the kind is one of the chosen texts.
MakerTest PatternTest(PatternKind kind, const std::vector<std::string>& chosen, int width);

// Kills numbers whose text occurs anywhere in the list text.
MakerTest ListTest(std::string name, std::string_view listText, int width);

// Kills numbers of a precomputed set.
MakerTest SetTest(std::string name, std::vector<char> killed);

// 杀三码组合 of the four- and five-star makers. The box is split at single blanks; an entry kills a
// candidate that holds the entry's first, second and last characters, at any positions. An entry
// shorter than three characters needs only what it has, so an empty entry (two blanks in a row)
// kills every candidate.
class ThreeDigitCombos
{
public:
    explicit ThreeDigitCombos(std::string_view box);

    // A candidate of digits only, given as the set of its digits.
    bool killsDigits(DigitMask candidateDigits) const;
    // A candidate of any characters (a typed entry).
    bool killsText(std::string_view candidate) const;

private:
    struct Entry
    {
        std::vector<std::string> characters; // the characters needed, each one code point
        std::optional<DigitMask> digits;     // the same as digits; none when one is no digit
    };
    std::vector<Entry> m_entries;
};

} // namespace qinglan::makers
