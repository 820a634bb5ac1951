#pragma once

#include "makers/FiveStarMaker.h"
#include "model/FiveStarAttributes.h"

#include <string>
#include <vector>

namespace qinglan {

// The database filters of the five-star maker. Every value the user chose is bound; the text of
// the query is made only of our own column names, operators and placeholders.
struct FiveStarFilter
{
    std::vector<FiveStarShape> killedShapes;      // numbers with these shapes are dropped
    std::vector<std::string> killedGroupKinds;    // 豹子, 组5 … 组120 (unpadded)
    int repeatKill = 0;                           // 1-4: drop numbers repeating k digits of latestDraw in place
    std::string latestDraw;                       // five digits, read when repeatKill is set
    std::vector<std::string> killedPairSums;      // pair-sum lists in display form, "3,4,5"
    std::vector<std::string> killedPairDifferences;
};

struct FiveStarQuery
{
    std::string sql;                 // "?" for every value
    std::vector<std::string> values; // in the order of the placeholders
};

// select 号码 from 五星号 [where …]; the where part joins the filters with "and". An invalid repeat
// kill (k outside 1-4 or a latest draw that is no five-digit number) adds no condition.
FiveStarQuery BuildFiveStarQuery(const FiveStarFilter& filter);

// The database filters the five-star maker's settings choose.
FiveStarFilter FiveStarFilterOf(const makers::FiveStarSettings& settings);

// The "_"-for-any-digit patterns of a repeat kill: one per set of k positions, in lexicographic
// order, holding the draw's digits there (12345, k = 1: 1____, _2___, __3__, ___4_, ____5).
std::vector<std::string> RepeatPatterns(const std::string& draw, int k);

} // namespace qinglan
