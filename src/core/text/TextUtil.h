#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan {

// Blanks (' ') removed at both ends; nothing else counts as a blank for bet lists.
std::string_view TrimBlanks(std::string_view text);

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// Every piece between separators, empty pieces included ("a,,b" -> "a", "", "b").
std::vector<std::string_view> Split(std::string_view text, std::string_view separator);

bool StartsWith(std::string_view text, std::string_view prefix);

// A text as it may be shown: at most maxChars code points, and when it had more, those followed
// by "…". Cuts only between code points, so the result is as valid UTF-8 as the text. For
// showing only: whatever is computed works on the whole text.
std::string ElideForDisplay(std::string_view utf8, std::size_t maxChars);

// The value of a hexadecimal digit (either case), -1 for any other character.
int HexDigitValue(char c);

} // namespace qinglan
