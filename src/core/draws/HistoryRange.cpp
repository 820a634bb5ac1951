/*
 * Turns a span of days into a download plan: it refuses a start after the end or an end after
 * today, then lists each day oldest first and counts kDrawsPerDay periods a day.
 */
#include "HistoryRange.h"

#include "PeriodCode.h"

#include <chrono>

namespace qinglan {

Result<HistoryRunPlan> PlanHistoryRange(Date from, Date to, Date today)
{
    using std::chrono::sys_days;
    // Comparing as sys_days orders the dates by calendar day.
    if (sys_days(from) > sys_days(to))
        return Error{"开始日期 " + FormatDate(from) + " 晚于结束日期 " + FormatDate(to) + "。"};
    if (sys_days(to) > sys_days(today))
        return Error{"结束日期 " + FormatDate(to) + " 晚于今天 " + FormatDate(today) + "。"};
    HistoryRunPlan plan;
    for (Date day = from; sys_days(day) <= sys_days(to); day = AddDays(day, 1))
        plan.days.push_back(day);
    plan.dayCount = static_cast<int>(plan.days.size());
    plan.periods = plan.dayCount * kDrawsPerDay;
    return plan;
}

} // namespace qinglan
