/*
 * Turns the five-star maker's settings into a single select on 五星号. FiveStarFilterOf maps the
 * setting names onto a filter. BuildFiveStarQuery then joins one condition for each kill with
 * "and", and pushes each bound value in the order of its placeholder. Shape kills compare their
 * column with the constant 0 and bind nothing.
 */
#include "FiveStarQuery.h"

#include "model/DrawNumber.h"
#include "text/TextUtil.h"

namespace qinglan {
namespace {

// Only the first condition gets a bare space, so the result reads " where (x=0) and (…)".
void AddCondition(std::string& where, const std::string& condition)
{
    where += where.empty() ? " " : " and ";
    where += condition;
}

std::string Placeholders(std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += i == 0 ? "?" : ",?";
    return text;
}

// Picks k positions in ascending order, keeps the draw's digit at each one and leaves '_' (LIKE's
// one-character wildcard) elsewhere, then restores '_' so the same buffer can be reused. The bound
// position <= 5-k leaves room for the k-1 digits still to place.
void CollectPatterns(const std::string& draw, int k, int from, std::string& pattern, std::vector<std::string>& out)
{
    if (k == 0) {
        out.push_back(pattern);
        return;
    }
    for (int position = from; position <= 5 - k; ++position) {
        pattern[static_cast<std::size_t>(position)] = draw[static_cast<std::size_t>(position)];
        CollectPatterns(draw, k - 1, position + 1, pattern, out);
        pattern[static_cast<std::size_t>(position)] = '_';
    }
}

} // namespace

std::vector<std::string> RepeatPatterns(const std::string& draw, int k)
{
    std::vector<std::string> patterns;
    if (!IsDrawNumber(draw) || k < 1 || k > 4)
        return patterns;
    std::string pattern(5, '_');
    // For "12345" and k=2 this gives ten patterns, from "12___" and "1_3__" through to "___45". A
    // draw that is not five digits, or a k outside 1-4, gives no patterns and so no condition.
    CollectPatterns(draw, k, 0, pattern, patterns);
    return patterns;
}

FiveStarQuery BuildFiveStarQuery(const FiveStarFilter& filter)
{
    FiveStarQuery query;
    std::string where;
    // Looping over the shape table keeps the conditions in table order, and the break adds a shape
    // only once even when it is killed twice.
    for (const auto& info : kFiveStarShapes) {
        for (FiveStarShape killed : filter.killedShapes) {
            if (killed == info.shape) {
                AddCondition(where, "(" + std::string(info.column) + "=0)");
                break;
            }
        }
    }
    for (const auto& kind : filter.killedGroupKinds) {
        AddCondition(where, "(组选 <> ?)");
        query.values.push_back(kind);
    }
    const auto patterns = RepeatPatterns(filter.latestDraw, filter.repeatKill);
    // This drops every number that keeps the latest draw's digits in any k of the same positions.
    if (!patterns.empty()) {
        std::string condition = "not (";
        for (std::size_t i = 0; i < patterns.size(); ++i) {
            condition += i == 0 ? "号码 like ?" : " or 号码 like ?";
            query.values.push_back(patterns[i]);
        }
        AddCondition(where, condition + ")");
    }
    const auto addPairLists = [&](const char* column, const std::vector<std::string>& lists) {
        std::size_t count = 0;
        for (const auto& list : lists) {
            // Empty lists are skipped, so when every list is empty no condition is added. The
            // others are converted with ToStoredListForm so that they compare against the stored
            // text.
            if (list.empty())
                continue;
            query.values.push_back(ToStoredListForm(list));
            ++count;
        }
        if (count > 0)
            AddCondition(where, std::string(column) + " not in(" + Placeholders(count) + ")");
    };
    addPairLists("二码和", filter.killedPairSums);
    addPairLists("二码差", filter.killedPairDifferences);

    query.sql = "select 号码 from 五星号";
    if (!where.empty())
        query.sql += " where" + where;
    return query;
}

FiveStarFilter FiveStarFilterOf(const makers::FiveStarSettings& settings)
{
    FiveStarFilter filter;
    for (const auto& info : kFiveStarShapes) {
        for (const auto& name : settings.fiveShapes) {
            // Names that match no column are ignored.
            if (name == info.column)
                filter.killedShapes.push_back(info.shape);
        }
    }
    for (const auto kind : kFiveStarGroupKinds) {
        for (const auto& name : settings.groupKinds) {
            if (name == kind)
                filter.killedGroupKinds.emplace_back(kind);
        }
    }
    filter.repeatKill = settings.repeat;
    filter.latestDraw = settings.latestDraw;
    // The pair lists are separated by spaces, and empty pieces, such as those from doubled spaces,
    // are dropped.
    for (const auto piece : Split(settings.pairSums, " ")) {
        if (!piece.empty())
            filter.killedPairSums.emplace_back(piece);
    }
    for (const auto piece : Split(settings.pairDiffs, " ")) {
        if (!piece.empty())
            filter.killedPairDifferences.emplace_back(piece);
    }
    return filter;
}

} // namespace qinglan
