#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qinglan {

// Reads the code point that starts at pos and moves pos past it. A malformed sequence (cut off,
// overlong, a surrogate, past U+10FFFF) yields U+FFFD and consumes one byte, so the loop over a
// text always ends.
char32_t NextCodePoint(std::string_view text, std::size_t& pos);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);

// Number of code points (characters as the user sees them in our texts).
std::size_t CodePointCount(std::string_view text);

std::u32string ToCodePoints(std::string_view text);
std::string FromCodePoints(std::u32string_view text);

} // namespace qinglan
