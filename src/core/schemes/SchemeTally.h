#pragma once

#include "SchemeRules.h"
#include "model/Result.h"

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan {

// The text sent for a scheme's current proposals: per chosen plan, top to bottom,
// play + "|" + positions + "|" + name or rank digits + "|" + category + "|||". Empty when nothing
// is chosen.
std::string SchemeMessage(std::string_view play, std::string_view positions, const std::vector<ChosenPlan>& plans);

// Replies of the second plan server are a few kilobytes; anything far beyond is not one.
inline constexpr std::size_t kMaxSchemeReplyBytes = 1 << 20;

// The scheme test on a reply of the second plan server.
struct SchemeTally
{
    std::string shownText;     // the reply text as the result box shows it, above the result
    int width = 5;             // digits of the play: 2 to 5
    int plansFound = 0;        // reply lines that named a kind and a proposal
    std::set<int> tolerances;  // the values used: {0} when none was chosen
    bool switchedZeroOn = false;
    std::string result;        // the agreed numbers, ascending, with leading zeros, blank-separated
    std::vector<std::string> notes; // lines skipped or not converted, for the user to see

    // What the result box receives: the reply text, "生成结果：" on a line of its own, a line
    // break and the result.
    std::string boxText() const;
    // boxText as the window shows it: each line of the reply cut to maxLineChars characters with
    // "…" (a line of a hostile reply can be a megabyte); the result line whole, since it is what
    // " 复制 " copies and the count reads.
    std::string displayText(std::size_t maxLineChars) const;
};

// Every reply line that holds a kind in "（…）" and a proposal in "[…]" is one plan: its proposal
// is converted to single bets and each bet counts once for its number (a number proposed twice
// counts twice). A number is in the result when its count is the number of plans less one of the
// tolerance values. The width comes from the first of "二星", "三星", "四星" the text mentions, else
// five digits. Non-empty lines without both bracket pairs are skipped and not counted (the first
// few are noted, the rest summed up in one note); bets that do not fit the width are ignored.
// With no plan found the result is empty.
//
// The server answers one line per chosen plan, so a reply that names more plans than
// chosenPlans is refused before anything is converted: the work and the memory stay those of
// at most chosenPlans conversions, each counted and dropped before the next.
Result<SchemeTally> TallySchemeReply(std::string_view reply, const std::set<int>& tolerances,
                                     int chosenPlans = kMaxSchemePlans);

// The counting behind the tally: every number of `width` digits, ascending and with leading zeros,
// whose count over the lists (one per plan, an item counted each time it occurs) is the number of
// lists less one of the tolerances. Items that are not digits or do not fit the width are ignored.
// No lists: nothing.
std::string AgreedNumbers(const std::vector<std::string>& betLists, int width, const std::set<int>& tolerances);

// The last line of the result box, the one that " 复制 " copies.
std::string_view LastResultLine(std::string_view boxText);
// The result box's count: "注数：" + the items of its last line + " 注".
std::string ResultCountText(std::string_view boxText);

} // namespace qinglan
