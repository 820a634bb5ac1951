#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qinglan {

// The position groups of a play class, the first being the one chosen when the play changes:
// 二星 → 前二 后二, 三星 → 前三 后三, 四星 → 前四 后四, 五星 → 五星. Empty for any other text.
std::vector<std::string> PositionGroupsOf(std::string_view play);

// One plan that a custom scheme can be built from, as the scheme window lists it.
struct SchemePlanEntry
{
    std::string name;
    int rank = 0;       // its place among its category's lines, 1 for the first
    std::string hits;   // 中, as received
    std::string misses; // 挂, as received
    std::string rate;   // current hit rate with two decimals and "%" ("85.50%"), or as received
};

// A run of consecutive lines of one category. The same category may open a second run further
// down when the server interleaves categories; its ranks then start again at 1.
struct SchemePlanCategory
{
    std::string name;
    std::vector<SchemePlanEntry> plans;
};

// The plan list reply of the second plan server: the payload between "<body>" and "</body>"
// (when the reply has "</body>"), cut at every "<br>"; CR and LF removed from each line; lines
// without "|" skipped, and so are lines with fewer than five "|"-separated fields, which name no
// plan. Fields: category, name, hits, misses, rate.
std::vector<SchemePlanCategory> ParseSchemePlanList(std::string_view reply);

// 85.5 → "85.50%"; a text that is not a number is shown as it came.
std::string HitRateText(std::string_view rate);

} // namespace qinglan
