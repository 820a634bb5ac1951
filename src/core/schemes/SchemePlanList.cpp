/*
 * Reads the second plan server's plan list for the scheme window into runs of plans per category,
 * with each hit rate reformatted by HitRateText. PositionGroupsOf gives a play class's position
 * groups.
 */
#include "SchemePlanList.h"

#include "plans/PlanReplies.h"
#include "text/TextUtil.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qinglan {

std::vector<std::string> PositionGroupsOf(std::string_view play)
{
    if (play == "二星")
        return {"前二", "后二"};
    if (play == "三星")
        return {"前三", "后三"};
    if (play == "四星")
        return {"前四", "后四"};
    if (play == "五星")
        return {"五星"};
    return {};
}

std::string HitRateText(std::string_view rate)
{
    const std::string text(TrimBlanks(rate));
    if (text.empty())
        return std::string(rate);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The whole trimmed text must be a finite number. "85.5x", "inf" and "nan" come back
    // unchanged, while " 85.5 " gives "85.50%".
    if (end != text.c_str() + text.size() || !std::isfinite(value))
        return std::string(rate);
    char formatted[64];
    std::snprintf(formatted, sizeof formatted, "%.2f%%", value);
    return formatted;
}

std::vector<SchemePlanCategory> ParseSchemePlanList(std::string_view reply)
{
    const std::string payload = Contains(reply, "</body>") ? BodyPayload(reply) : std::string(reply);
    std::vector<SchemePlanCategory> categories;
    for (const auto piece : Split(payload, "<br>")) {
        std::string line;
        for (const char c : piece) {
            if (c != '\r' && c != '\n')
                line += c;
        }
        if (!Contains(line, "|"))
            continue;
        const auto fields = Split(line, "|");
        if (fields.size() < 5)
            continue;
        // A new run opens whenever the category differs from the previous kept line's. Lines A, A,
        // B, A give a run A with ranks 1 and 2, then B with 1, then A with 1.
        if (categories.empty() || categories.back().name != fields[0])
            categories.push_back(SchemePlanCategory{std::string(fields[0]), {}});
        auto& plans = categories.back().plans;
        plans.push_back(SchemePlanEntry{std::string(fields[1]), static_cast<int>(plans.size()) + 1,
                                        std::string(fields[2]), std::string(fields[3]), HitRateText(fields[4])});
    }
    return categories;
}

} // namespace qinglan
