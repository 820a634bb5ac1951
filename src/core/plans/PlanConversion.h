#pragma once

#include "model/Result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan {

// A play class and one of its plan kinds that the conversion knows ("二星", "杀1码").
struct PlanKind
{
    std::string_view playClass;
    std::string_view kind;
};

// Every class and kind the conversion handles, class by class in the order 二星, 三星, 四星, 五星.
const std::vector<PlanKind>& KnownPlanKinds();

// Why a text without a waiting period is not converted: converting nothing would give every
// number, and a converted list converted again means nothing.
inline constexpr std::string_view kNoWaitingPlanMessage = "当前内容中没有等待开奖的计划号码，无法转换为单式号码。";

// The number text T of the period still waiting for its draw: in the first line of the pane text
// that holds "等待中...(", the text after its last "【" up to the next "】". An error when no line
// waits (kNoWaitingPlanMessage) or the "】" is missing.
Result<std::string> ExtractWaitingNumbers(std::string_view paneText);

// Turns a plan's number text into the explicit single bets it stands for: bets of the play's
// width, ascending or in the order of T, separated by single blanks. Unknown class or kind: the
// empty list. A text with fewer groups or parts than the kind reads, or a known class with fewer
// than three play-name fields: an error with a readable description.
Result<std::string> ConvertPlanToBets(std::string_view playName, std::string_view numberText);

// How many bets ConvertPlanToBets gives at most, counted without converting: a grid's or a
// multiple's product of characters per place (over the conversion's limit of 1 000 000: one more
// than it), every number of the width for a kind that filters them; 0 for a name it does not
// convert or a text it refuses.
std::int64_t PlanBetsAtMost(std::string_view playName, std::string_view numberText);
// The bets of a converted list: its blanks plus one, none for an empty list.
std::int64_t BetListCount(std::string_view bets);

} // namespace qinglan
