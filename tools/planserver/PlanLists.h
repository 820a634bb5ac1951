#pragma once

#include "FormData.h"
#include "PlanCatalogue.h"

#include <string>
#include <vector>

namespace qinglan::planserver {

// The desktop program's plan grid holds 65 cells; longer replies are a failure there.
inline constexpr int kEntriesPerPage = 65;
inline constexpr int kOwnSourcePages = 2;
inline constexpr int kGiftSourcePages = 3;

// The "page" field, 1 when missing or not a positive number.
int PageField(const FormFields& query);

// Entries of one page joined by ","; pages past the end are empty.
std::string ListPage(const std::vector<std::string>& entries, int page);

// A ranked plan as a grid cell shows it: the name with its hit rate as a bracketed suffix, which
// the desktop program cuts off at "[" before asking for the plan.
std::string RankedName(const Plan& plan, const Score& score);

// Play names in catalogue order.
std::vector<std::string> PlayNames(const PlanCatalogue& catalogue);

} // namespace qinglan::planserver
