#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qinglan {

// Tidies a typed bet list: every "," becomes a blank, then runs of blanks become one blank.
// Leading and trailing blanks stay for the caller to trim; other separators are left alone.
std::string NormaliseBetText(std::string_view text);

// Line breaks separate the entries of a typed or pasted list as blanks do: every run of blanks
// and line breaks ("\n", "\r") that holds a line break becomes one blank, and such a run at either
// end of the text is dropped. Runs of blanks alone are left as they are.
std::string LinesToBlanks(std::string_view text);

// The entries of a typed list: what stands between blanks and line breaks, empty entries left out.
std::vector<std::string_view> BetItems(std::string_view text);

// A typed base of the two- and three-star makers: line breaks and commas separate entries, runs of
// blanks become one, both ends trimmed.
std::string TidyTypedBets(std::string_view text);

// Number of blank-separated entries of a bet list, after trimming; 0 for blanks only. Line breaks
// separate entries as blanks do (LinesToBlanks). Two blanks in a row leave an empty entry that
// counts, which is why produced lists are tidied first.
int BetCount(std::string_view text);

// The count label of the maker windows: "共 " + count + " 注".
std::string CountBets(std::string_view text);

// The same label for a box counted as it stands, not trimmed: a leading or trailing blank makes
// one more entry. Line breaks separate entries as in BetCount.
std::string CountBetsUntrimmed(std::string_view text);

} // namespace qinglan
