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
    if (width < 1 || width > 5)
        return {};
    const int modulus = PowerOfTen(width);
    std::vector<std::uint8_t> contained(static_cast<std::size_t>(modulus), 0);
    // The last `width` digits of the current run of digits, as a number; any other character
    // (a blank, a comma, a line break, a byte of a Chinese character) ends the run.
    int run = 0;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            run = 0;
            value = 0;
            continue;
        }
        value = (value * 10 + (c - '0')) % modulus;
        if (++run >= width)
            contained[static_cast<std::size_t>(value)] = 1;
    }
    return contained;
}

void AppendPadded(std::string& out, int n, int width)
{
    char digits[10];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    out.append(digits, static_cast<std::size_t>(width));
}

} // namespace qinglan
