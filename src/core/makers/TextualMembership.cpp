/*
 * Builds the membership table for a text by way of ForEachNumberIn, and writes numbers padded with
 * leading zeros.
 */
#include "TextualMembership.h"

namespace qinglan {

int PowerOfTen(int width)
{
    int value = 1;
    for (int i = 0; i < width; ++i)
        value *= 10;
    return value;
}

std::vector<std::uint8_t> ContainedNumbers(std::string_view text, int width)
{
    // Widths outside 1 to 5 return an empty table before anything is allocated.
    if (width < 1 || width > 5)
        return {};
    std::vector<std::uint8_t> contained(static_cast<std::size_t>(PowerOfTen(width)), 0);
    ForEachNumberIn(text, width, [&contained](int n) { contained[static_cast<std::size_t>(n)] = 1; });
    return contained;
}

void AppendPadded(std::string& out, int n, int width)
{
    char digits[10];
    // Digits above width are dropped: 1234 at width 2 writes "34".
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    out.append(digits, static_cast<std::size_t>(width));
}

} // namespace qinglan
