#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan {

// Membership of a number in a list is textual: a number of `width` digits counts as contained when
// its digits stand next to each other anywhere in the text, exactly where a plain text search
// would find it (so 123 contains both 12 and 23). Entry n of the result (0 … 10^width − 1, the
// number written with leading zeros) is 1 when it occurs. One pass over the text, whatever its
// size, instead of one search per number. width is 1 to 5; any other width gives an empty table.
std::vector<std::uint8_t> ContainedNumbers(std::string_view text, int width);

// 10^width for width 0 to 9.
int PowerOfTen(int width);

// Calls found(n) for every run of `width` adjacent digits in the text, n being the number they
// spell, in text order (repeats included). width is 1 to 5.
template <class Found>
void ForEachNumberIn(std::string_view text, int width, Found&& found)
{
    // value holds the last `width` digits of the current run of digits; any other character (a
    // blank, a comma, a line break, a byte of a Chinese character) ends the run.
    const int leading = PowerOfTen(width - 1);
    int run = 0;
    int value = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            run = 0;
            value = 0;
            continue;
        }
        if (run == width) // drop the digit that leaves the window
            value -= (text[i - static_cast<std::size_t>(width)] - '0') * leading;
        else
            ++run;
        value = value * 10 + (c - '0');
        if (run == width)
            found(value);
    }
}

// n written with `width` digits and leading zeros.
void AppendPadded(std::string& out, int n, int width);

} // namespace qinglan
