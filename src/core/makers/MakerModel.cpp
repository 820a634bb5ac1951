/*
 * Supplies the shared digit arithmetic of the number makers. Candidates are the integers 0 to
 * 10^width - 1, written zero-padded by CandidateText. Digit sets are ten-bit masks from
 * DigitMaskOf, counted against banker digits and banker groups. ContainedNumbers precomputes which
 * candidates occur in a text, so Complement can list the rest. The in-a-row lists are built once
 * from DigitsInARow, and RecentGridRow formats one draw for the recent grid.
 */
#include "MakerModel.h"

#include "model/Classification.h"
#include "text/TextUtil.h"

#include <algorithm>

namespace qinglan::makers {

// Width 5 gives 100000, the size of the ContainedNumbers bitset; width 0 gives 1.
int CandidateCount(int width)
{
    int count = 1;
    for (int i = 0; i < width; ++i)
        count *= 10;
    return count;
}

// Fills digits from the right, so 7 at width 3 gives "007", and a number too wide keeps only its
// low digits: 1234 at width 3 gives "234".
std::string CandidateText(int number, int width)
{
    std::string text(static_cast<std::size_t>(width), '0');
    for (int i = width - 1; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = static_cast<char>('0' + number % 10);
        number /= 10;
    }
    return text;
}

// Bit d stands for digit d, so "3309" sets bits 0, 3 and 9; a repeated digit adds nothing.
DigitMask DigitMaskOf(std::string_view text)
{
    DigitMask mask = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            mask |= 1U << (c - '0');
    }
    return mask;
}

std::string DigitsOf(DigitMask mask)
{
    std::string digits;
    for (int d = 0; d <= 9; ++d) {
        if (mask & (1U << d))
            digits += static_cast<char>('0' + d);
    }
    return digits;
}

// With bankers {3}, the number "337" counts 1 in Distinct mode (bits of the intersection) and 2 in
// Repeated mode (each matching character).
int BankerCount(std::string_view number, DigitMask bankers, CountMode mode)
{
    if (mode == CountMode::Distinct)
        return DigitCount(DigitMaskOf(number) & bankers);
    int count = 0;
    for (char c : number) {
        if (c >= '0' && c <= '9' && (bankers & (1U << (c - '0'))))
            ++count;
    }
    return count;
}

std::vector<DigitMask> BankerGroups(std::string_view groupText)
{
    std::vector<DigitMask> groups;
    const auto trimmed = TrimBlanks(groupText);
    if (trimmed.empty())
        return groups;
    for (const auto piece : Split(trimmed, " "))
        groups.push_back(DigitMaskOf(piece));
    return groups;
}

int GroupHitCount(DigitMask numberDigits, const std::vector<DigitMask>& groups)
{
    int hits = 0;
    for (const DigitMask group : groups) {
        if (group & numberDigits)
            ++hits;
    }
    return hits;
}

std::string AddBankerGroup(std::string_view box, std::string_view groupDigits)
{
    // A substring search, so group "12" counts as present in a box holding "0123", and an empty
    // group returns the box untrimmed.
    if (box.find(groupDigits) != std::string_view::npos)
        return std::string(box);
    std::string text = std::string(TrimBlanks(box)) + " " + std::string(groupDigits);
    while (text.find("  ") != std::string::npos)
        text = ReplaceAll(text, "  ", " ");
    return std::string(TrimBlanks(text));
}

ContainedNumbers::ContainedNumbers(std::string_view text, int width)
{
    const auto w = static_cast<std::size_t>(width);
    // A number of the width occurs in the text exactly where a window of the text holds its digits.
    int run = 0; // digits in a row ending at i
    int value = 0;
    const int modulus = CandidateCount(width);
    // value keeps the current run's last digits modulo 10^width, and once the run has width digits
    // each step marks that window. With width 2, "1234" marks 12, 23 and 34. width must stay at
    // most 5 to fit the bitset.
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            value = (value * 10 + (c - '0')) % modulus;
            if (static_cast<std::size_t>(++run) >= w)
                m_hits.set(static_cast<std::size_t>(value));
        } else {
            run = 0;
            value = 0;
        }
    }
}

std::string CollectRecent(const std::vector<std::string>& drawNumbersNewestFirst,
                          const PositionSet& positions)
{
    std::string list;
    for (const auto& number : drawNumbersNewestFirst) {
        const auto sub = SubNumber(number, positions);
        // A draw without a numeric result has no digits to add; the empty text would occur anyway.
        if (!sub.ok() || sub->empty() || list.find(*sub) != std::string::npos)
            continue;
        list += *sub;
        list += ' ';
    }
    return std::string(TrimBlanks(list));
}

// Containment is by digit window, so with width 3 the text "12345" removes 123, 234 and 345 from
// the complement.
std::string Complement(std::string_view result, int width)
{
    const ContainedNumbers present(result, width);
    std::string out;
    const int count = CandidateCount(width);
    out.reserve(static_cast<std::size_t>(count * (width + 1)));
    for (int n = 0; n < count; ++n) {
        if (present.contains(n))
            continue;
        if (!out.empty())
            out += ' ';
        out += CandidateText(n, width);
    }
    return out;
}

bool DigitsInARow(int a, int b)
{
    // Taken on the circle: (9 - 0 + 10) % 10 = 9 and (0 - 9 + 10) % 10 = 1, so both orders of 9
    // and 0 count.
    const int d = (a - b + 10) % 10;
    return d == 1 || d == 9;
}

namespace {

bool IsThreeInARow(int j, int k, int l)
{
    if (j == k || k == l || j == l)
        return false;
    // Three different digits are in a row when one of them is the middle neighbour of the others.
    const std::array<int, 3> d = {j, k, l};
    // Each digit is tried as the middle: 9, 0, 1 passes with 0 in the middle, while 1, 2, 4 fails.
    for (int m = 0; m < 3; ++m) {
        const int a = d[static_cast<std::size_t>((m + 1) % 3)];
        const int b = d[static_cast<std::size_t>((m + 2) % 3)];
        if (DigitsInARow(d[static_cast<std::size_t>(m)], a) &&
            DigitsInARow(d[static_cast<std::size_t>(m)], b))
            return true;
    }
    return false;
}

std::string BuildList(bool three)
{
    std::string list;
    for (int n = 0; n < 1000; ++n) {
        const int j = n / 100, k = n / 10 % 10, l = n % 10;
        const bool all = IsThreeInARow(j, k, l);
        const bool some = DigitsInARow(j, k) || DigitsInARow(k, l) || DigitsInARow(j, l);
        if (three ? all : (some && !all)) {
            if (!list.empty())
                list += ' ';
            list += CandidateText(n, 3);
        }
    }
    return list;
}

} // namespace

const std::string& ThreeInARowList()
{
    // A function-local static, built on the first call only.
    static const std::string list = BuildList(true);
    return list;
}

const std::string& TwoInARowList()
{
    static const std::string list = BuildList(false);
    return list;
}

std::array<std::string, 9> RecentGridRow(std::string_view period, std::string_view drawNumber,
                                         const PositionSet& positions)
{
    std::array<std::string, 9> row;
    row[0] = period;
    row[1] = drawNumber;
    if (!IsDrawNumber(drawNumber)) {
        for (std::size_t i = 3; i < row.size(); ++i)
            row[i] = "　";
        return row;
    }
    // With no positions chosen, the statistic digits are the draw number's characters from index 3
    // on.
    const std::string sub =
        positions.size() == 0 ? std::string(drawNumber.substr(3)) : *SubNumber(drawNumber, positions);
    row[2] = sub;
    row[3] = std::to_string(DigitSum(sub));
    row[4] = std::to_string(DigitSpan(sub));
    row[5] = Mod3Pattern(sub);
    row[6] = BigSmallPattern(sub);
    row[7] = OddEvenPattern(sub).value();
    row[8] = EdgeMiddlePattern(sub);
    return row;
}

} // namespace qinglan::makers
