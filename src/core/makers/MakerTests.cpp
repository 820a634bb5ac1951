/*
 * Builds the candidate tests that the makers share, each a name plus a function from a candidate
 * number to Keep or Kill. Every builder does its table work once: it reads the settings into keep
 * or kill arrays, pattern-code tables or parsed lists, and captures them in the lambda, so each
 * call costs only a little arithmetic on the candidate's digits. Candidates arrive as ints and are
 * expanded by Digits to the maker's width with leading zeros. PatternCode, PatternsOf and
 * PatternTest number pattern classes the same way, so a pattern's code indexes the kill table
 * directly. ThreeDigitCombos parses the combination box once and then answers for each candidate.
 */
#include "MakerTests.h"

#include "text/TextUtil.h"
#include "text/Utf8.h"

#include <memory>

namespace qinglan::makers {

namespace {

// The digits of a candidate, first position first.
struct Digits
{
    // Only the first width entries are meaningful; index 0 is the first position.
    std::array<int, kMaxWidth> d{};
    int width = 0;
    // Digits are filled from the last position backwards, so a short number gets leading zeros:
    // Digits(47, 3) gives 0, 4, 7. Higher digits of a longer number are ignored.
    Digits(int number, int w) : width(w)
    {
        for (int i = w - 1; i >= 0; --i) {
            d[static_cast<std::size_t>(i)] = number % 10;
            number /= 10;
        }
    }
    // Sets one bit per digit value, so repeated digits collapse: 112 gives only bits 1 and 2.
    DigitMask mask() const
    {
        DigitMask m = 0;
        for (int i = 0; i < width; ++i)
            m |= 1U << d[static_cast<std::size_t>(i)];
        return m;
    }
};

struct PatternClasses
{
    int radix;
    std::array<std::string_view, 3> symbols; // shown text of class 0, 1, 2
    std::array<std::string_view, 3> toggles; // toggle spelling of class 0, 1, 2
};

// Class 0 is the first class of the toggle order (大, 奇, 边; road 0).
PatternClasses ClassesOf(PatternKind kind)
{
    switch (kind) {
    case PatternKind::Road:
        return {3, {"0", "1", "2"}, {"0", "1", "2"}};
    case PatternKind::Size:
        return {2, {"大", "小", ""}, {"da", "xiao", ""}};
    case PatternKind::Parity:
        return {2, {"奇", "偶", ""}, {"ji", "jo", ""}};
    case PatternKind::Edge:
        return {2, {"边", "中", ""}, {"bian", "zhong", ""}};
    }
    return {2, {}, {}};
}

// The class numbers follow ClassesOf's symbol order: for example, Size gives class 0 (大) for 5–9
// and Edge gives class 0 (边) for 0, 1, 7, 8 and 9.
int ClassOf(PatternKind kind, int digit)
{
    switch (kind) {
    case PatternKind::Road:
        return digit % 3;
    case PatternKind::Size:
        return digit >= 5 ? 0 : 1;
    case PatternKind::Parity:
        return digit % 2 == 1 ? 0 : 1;
    case PatternKind::Edge:
        return (digit <= 1 || digit >= 7) ? 0 : 1;
    }
    return 0;
}

// The pattern's code (classes read as a number in the kind's radix), none when the text is no
// pattern of the width.
std::optional<int> PatternCode(PatternKind kind, std::string_view text, int width)
{
    const auto classes = ClassesOf(kind);
    int code = 0;
    // Each position takes the first class symbol that prefixes the rest of the text and removes it
    // by its byte size, because the symbols can be multi-byte UTF-8. For example, Road "012" gives
    // (0·3+1)·3+2 = 5, and Size "小大" gives 1·2+0 = 2.
    for (int i = 0; i < width; ++i) {
        int found = -1;
        for (int c = 0; c < classes.radix; ++c) {
            const auto symbol = classes.symbols[static_cast<std::size_t>(c)];
            if (StartsWith(text, symbol)) {
                found = c;
                text.remove_prefix(symbol.size());
                break;
            }
        }
        if (found < 0)
            return std::nullopt;
        code = code * classes.radix + found;
    }
    // Text left over after width positions means the text is longer than one pattern.
    if (!text.empty())
        return std::nullopt;
    return code;
}

int Power(int base, int exponent)
{
    int value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= base;
    return value;
}

} // namespace

// Without any count, the test's keep table would be all false and every candidate would be killed,
// so generation stops here with a message instead.
std::optional<Error> CheckBankerChoices(const BankerSettings& banker)
{
    if (DigitMaskOf(banker.digits) != 0 && banker.counts.empty())
        return Error{std::string(kMessageBankerWithoutCount)};
    if (!TrimBlanks(banker.groups).empty() && banker.groupCounts.empty())
        return Error{std::string(kMessageGroupsWithoutCount)};
    return std::nullopt;
}

std::optional<MakerTest> BankerDigitTest(const BankerSettings& banker, int width)
{
    const DigitMask bankers = DigitMaskOf(banker.digits);
    if (bankers == 0)
        return std::nullopt;
    // keep[c] says whether a candidate with c banker hits survives. Counts outside 0 to width
    // cannot occur and are dropped.
    std::array<bool, kMaxWidth + 1> keep{};
    for (const int count : banker.counts) {
        if (count >= 0 && count <= width)
            keep[static_cast<std::size_t>(count)] = true;
    }
    const CountMode mode = banker.countMode;
    return MakerTest{"胆码",
                     [=](int n) {
                         const Digits digits(n, width);
                         int count = 0;
                         // Distinct mode counts how many different banker digits appear; the other
                         // mode counts every position that holds a banker digit. With bankers 1
                         // and 2, the number 112 gives 2 and 3.
                         if (mode == CountMode::Distinct) {
                             count = DigitCount(digits.mask() & bankers);
                         } else {
                             for (int i = 0; i < width; ++i)
                                 count += (bankers >> digits.d[static_cast<std::size_t>(i)]) & 1U;
                         }
                         return keep[static_cast<std::size_t>(count)] ? Verdict::Keep : Verdict::Kill;
                     },
                     {}};
}

std::optional<MakerTest> BankerGroupTest(const BankerSettings& banker, int width)
{
    if (TrimBlanks(banker.groups).empty())
        return std::nullopt;
    auto groups = BankerGroups(banker.groups);
    // Counts beyond eight cannot be chosen, so a number hitting more groups is always killed.
    std::array<bool, 9> keep{};
    // keep[0] is never set, so a number that hits no group is killed as well.
    for (const int count : banker.groupCounts) {
        if (count >= 1 && count <= 8)
            keep[static_cast<std::size_t>(count)] = true;
    }
    return MakerTest{"胆组",
                     [groups = std::move(groups), keep, width](int n) {
                         const int hits = GroupHitCount(Digits(n, width).mask(), groups);
                         return hits <= 8 && keep[static_cast<std::size_t>(hits)] ? Verdict::Keep : Verdict::Kill;
                     },
                     {}};
}

MakerTest SumTest(const std::set<int>& sums, int width)
{
    // The table is indexed by the sum itself. Values outside 0 to 9·width cannot occur and are
    // ignored.
    std::array<bool, 9 * kMaxWidth + 1> kill{};
    for (const int sum : sums) {
        if (sum >= 0 && sum <= 9 * width)
            kill[static_cast<std::size_t>(sum)] = true;
    }
    return {"和值",
            [=](int n) {
                // The digits are summed straight from the int, since leading zeros add nothing:
                // 407 sums to 11.
                int sum = 0;
                for (; n > 0; n /= 10)
                    sum += n % 10;
                return kill[static_cast<std::size_t>(sum)] ? Verdict::Kill : Verdict::Keep;
            },
            {}};
}

MakerTest SpanTest(const std::set<int>& spans, int width)
{
    std::array<bool, 10> kill{};
    for (const int span : spans) {
        if (span >= 0 && span <= 9)
            kill[static_cast<std::size_t>(span)] = true;
    }
    return {"跨度",
            [=](int n) {
                const Digits digits(n, width);
                // Leading zeros count as digits here, so 47 at width 3 has low 0 and high 7, and
                // its span is 7.
                int low = 9, high = 0;
                for (int i = 0; i < width; ++i) {
                    low = std::min(low, digits.d[static_cast<std::size_t>(i)]);
                    high = std::max(high, digits.d[static_cast<std::size_t>(i)]);
                }
                return kill[static_cast<std::size_t>(high - low)] ? Verdict::Kill : Verdict::Keep;
            },
            {}};
}

std::vector<std::string> PatternsOf(PatternKind kind, int width)
{
    const auto classes = ClassesOf(kind);
    std::vector<std::string> patterns;
    const int count = Power(classes.radix, width);
    // Each code is written with its most significant position first, which is the inverse of
    // PatternCode. Code 0 is therefore all class 0, and road patterns come out ascending: width 2
    // gives 00, 01, 02, 10 and so on.
    for (int code = 0; code < count; ++code) {
        std::string pattern;
        for (int i = width - 1; i >= 0; --i)
            pattern +=
                classes.symbols[static_cast<std::size_t>(code / Power(classes.radix, i) % classes.radix)];
        patterns.push_back(pattern);
    }
    return patterns;
}

std::string PatternToggleName(PatternKind kind, std::string_view pattern)
{
    const auto classes = ClassesOf(kind);
    // Road names put "l" before the digits ("l012"); the other kinds join the toggle spelling of
    // each class.
    std::string name = kind == PatternKind::Road ? "l" : "";
    while (!pattern.empty()) {
        bool matched = false;
        for (int c = 0; c < classes.radix && !matched; ++c) {
            const auto symbol = classes.symbols[static_cast<std::size_t>(c)];
            if (StartsWith(pattern, symbol)) {
                name += classes.toggles[static_cast<std::size_t>(c)];
                pattern.remove_prefix(symbol.size());
                matched = true;
            }
        }
        // Stops at the first text that matches no symbol and returns the name built so far.
        if (!matched)
            break;
    }
    return name;
}

bool IsPattern(PatternKind kind, std::string_view pattern, int width)
{
    return PatternCode(kind, pattern, width).has_value();
}

std::string_view PatternKindName(PatternKind kind)
{
    switch (kind) {
    case PatternKind::Road:
        return "012路";
    case PatternKind::Size:
        return "大小";
    case PatternKind::Parity:
        return "奇偶";
    case PatternKind::Edge:
        return "边中";
    }
    return {};
}

MakerTest PatternTest(PatternKind kind, const std::vector<std::string>& chosen, int width)
{
    const int radix = ClassesOf(kind).radix;
    // A chosen text that is no pattern of the width matches no number and kills nothing.
    auto kill = std::make_shared<std::vector<char>>(static_cast<std::size_t>(Power(radix, width)), 0);
    for (const auto& pattern : chosen) {
        if (const auto code = PatternCode(kind, pattern, width))
            (*kill)[static_cast<std::size_t>(*code)] = 1;
    }
    // Each digit's class is looked up in place of calling ClassOf for every candidate. The code is
    // built in PatternCode's order, so it indexes kill.
    std::array<int, 10> classOf{};
    for (int d = 0; d <= 9; ++d)
        classOf[static_cast<std::size_t>(d)] = ClassOf(kind, d);
    return {std::string(PatternKindName(kind)),
            [=](int n) {
                const Digits digits(n, width);
                int code = 0;
                for (int i = 0; i < width; ++i)
                    code = code * radix +
                           classOf[static_cast<std::size_t>(digits.d[static_cast<std::size_t>(i)])];
                return (*kill)[static_cast<std::size_t>(code)] ? Verdict::Kill : Verdict::Keep;
            },
            {}};
}

MakerTest ListTest(std::string name, std::string_view listText, int width)
{
    // The list text is turned into a lookup structure once, and the lambda shares it.
    auto contained = std::make_shared<ContainedNumbers>(listText, width);
    return {std::move(name),
            [contained](int n) { return contained->contains(n) ? Verdict::Kill : Verdict::Keep; },
            {}};
}

MakerTest SetTest(std::string name, std::vector<char> killed)
{
    auto table = std::make_shared<std::vector<char>>(std::move(killed));
    return {std::move(name),
            [table](int n) {
                // Numbers past the end of the table are kept.
                return static_cast<std::size_t>(n) < table->size() && (*table)[static_cast<std::size_t>(n)]
                           ? Verdict::Kill
                           : Verdict::Keep;
            },
            {}};
}

ThreeDigitCombos::ThreeDigitCombos(std::string_view box)
{
    // Each piece needs its first, second and last code points. A one-character piece repeats its
    // character, a two-character piece repeats its second, and an empty piece needs nothing.
    for (const auto piece : Split(TrimBlanks(box), " ")) {
        const std::u32string points = ToCodePoints(piece);
        std::u32string needed;
        if (!points.empty()) {
            needed += points.front();
            if (points.size() > 1)
                needed += points[1];
            needed += points.back();
        }
        Entry entry;
        // digits starts as an empty mask. Once a needed character is not 0–9, digits is reset and
        // stays empty, because each later character tests it first. For example, "1234" needs 1, 2
        // and 4.
        entry.digits = 0;
        for (const char32_t c : needed) {
            entry.characters.push_back(FromCodePoints(std::u32string(1, c)));
            if (entry.digits && c >= U'0' && c <= U'9')
                *entry.digits |= 1U << (c - U'0');
            else
                entry.digits.reset();
        }
        m_entries.push_back(std::move(entry));
    }
}

bool ThreeDigitCombos::killsDigits(DigitMask candidateDigits) const
{
    for (const auto& entry : m_entries) {
        // An entry kills when all its digit bits are among the candidate's. An entry with a
        // non-digit character never kills here, and an empty mask kills everything.
        if (entry.digits && (*entry.digits & candidateDigits) == *entry.digits)
            return true;
    }
    return false;
}

bool ThreeDigitCombos::killsText(std::string_view candidate) const
{
    for (const auto& entry : m_entries) {
        bool all = true;
        for (const auto& c : entry.characters)
            all = all && candidate.find(c) != std::string_view::npos;
        if (all)
            return true;
    }
    return false;
}

} // namespace qinglan::makers
