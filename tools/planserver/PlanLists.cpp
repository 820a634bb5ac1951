/*
 * Turns the plan catalogue into the comma-joined, paged lists the desktop grid reads. PageField
 * reads the requested page, ListPage cuts that page's kEntriesPerPage entries, RankedName labels a
 * plan with its rounded hit rate, and PlayNames lists the plays.
 */
#include "PlanLists.h"

#include "model/DrawNumber.h"

#include <cmath>

namespace qinglan::planserver {

int PageField(const FormFields& query)
{
    const std::string text = FieldOf(query, "page");
    // At most four digits, so std::stoi never meets an overflowing value.
    if (text.empty() || text.size() > 4 || !IsDigitText(text))
        return 1;
    const int page = std::stoi(text);
    return page < 1 ? 1 : page;
}

std::string ListPage(const std::vector<std::string>& entries, int page)
{
    std::string text;
    // Page 2 starts at entry 65; callers pass a page of at least 1, which PageField guarantees.
    const std::size_t first = static_cast<std::size_t>(page - 1) * kEntriesPerPage;
    for (std::size_t i = first; i < entries.size() && i < first + kEntriesPerPage; ++i) {
        if (!text.empty())
            text += ',';
        text += entries[i];
    }
    return text;
}

std::string RankedName(const Plan& plan, const Score& score)
{
    return plan.name + "[" + std::to_string(static_cast<int>(std::lround(score.rate()))) + "%]";
}

std::vector<std::string> PlayNames(const PlanCatalogue& catalogue)
{
    std::vector<std::string> names;
    for (const Play& play : catalogue.plays())
        names.push_back(play.name());
    return names;
}

} // namespace qinglan::planserver
