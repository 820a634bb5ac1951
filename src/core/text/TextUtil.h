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

// A text as it may be shown in a window: whole when it has at most maxChars characters (code
// points), else its first maxChars characters followed by "…". Cut between code points, never
// inside one; reads no further into the text than it keeps.
std::string ElideForDisplay(std::string_view utf8, size_t maxChars);

// A text of lines as it may be shown in a window: each line (up to "\n") through ElideForDisplay
// with lineChars, and after maxLines lines a last line "…" for the rest.
std::string ElideLinesForDisplay(std::string_view utf8, size_t lineChars, size_t maxLines);

// The value of a hexadecimal digit (either case), -1 for any other character.
int HexDigitValue(char c);

} // namespace qinglan
