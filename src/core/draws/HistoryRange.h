#pragma once

#include "HistoryDownload.h"
#include "model/CivilTime.h"
#include "model/Result.h"

namespace qinglan {

// A download of the days from `from` to `to`, both included, oldest first; the count label's total
// is 120 periods a day, the progress maximum the number of days. Refused when `from` is after `to`
// or `to` after today (no page of a day to come can hold its draws).
Result<HistoryRunPlan> PlanHistoryRange(Date from, Date to, Date today);

} // namespace qinglan
