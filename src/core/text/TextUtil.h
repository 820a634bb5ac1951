#pragma once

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

// The value of a hexadecimal digit (either case), -1 for any other character.
int HexDigitValue(char c);

// A text as a label or a message may show it: whole when it has at most maxChars characters,
// otherwise its first maxChars characters followed by "…". The cut falls between UTF-8 code
// points, and only the kept part of the text is walked, so any length costs the same.
std::string ElideForDisplay(std::string_view utf8, std::size_t maxChars);

} // namespace qinglan
