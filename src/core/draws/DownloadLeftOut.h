#pragma once

#include "HistoryDownload.h"
#include "model/CivilTime.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan {

// What a history download says at its end about the days it did not store.

// Days named one by one; the rest are counted.
inline constexpr std::size_t kLeftOutDaysNamed = 10;

struct LeftOutDay
{
    Date day;
    std::string reason; // "页面缺少第 001–023 期，未保存", "无结果", "未读到（…）"
    std::string text() const { return FormatDate(day) + "：" + reason; }
};

// Why a page that is not complete leaves its day as stored: "无结果" for a page without any
// period, else the serials up to the last one shown that it gives no draw for.
std::string IncompletePageReason(const AwardPage& page);
// A page that lists a period whose draw time has not come: it is not the day's results.
std::string UndrawnPageReason(const AwardPage& page);
// A past day's page that stops before the day's last serial: the serials it lacks.
std::string CutShortPageReason(const AwardPage& page);
// Why a page read leaves its day as stored (incomplete, listing draws to come, or a past day cut
// short), or nothing when the page is the day's results.
std::optional<std::string> LeftOutReason(const AwardPage& page, LocalTime now);
// A day whose page could not be fetched, with the reason the request gave.
std::string UnreadReason(std::string_view why);

// The message at the end of a download: the plain done message when every day was stored,
// else how many of the days were stored, how many were not, and the first kLeftOutDaysNamed of
// them with their reasons.
std::string DownloadEndText(std::size_t dayCount, const std::vector<LeftOutDay>& leftOut);

} // namespace qinglan
