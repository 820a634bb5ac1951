#pragma once

#include <string>
#include <string_view>

namespace qinglan {

// Tidies a typed bet list: every "," becomes a blank, then runs of blanks become one blank.
// Leading and trailing blanks stay for the caller to trim; other separators are left alone.
std::string NormaliseBetText(std::string_view text);

// Number of blank-separated entries of a bet list, after trimming; 0 for blanks only. Two blanks
// in a row leave an empty entry that counts, which is why produced lists are tidied first.
int BetCount(std::string_view text);

// The count label of the maker windows: "共 " + count + " 注".
std::string CountBets(std::string_view text);

} // namespace qinglan
