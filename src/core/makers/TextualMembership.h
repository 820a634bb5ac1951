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

// n written with `width` digits and leading zeros.
void AppendPadded(std::string& out, int n, int width);

} // namespace qinglan
