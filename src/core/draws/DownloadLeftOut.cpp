/*
 * Composes the reasons a history download gives for each day it did not store, and the message
 * shown when the download ends. LeftOutReason checks a fetched page in a fixed order: incomplete,
 * listing an undrawn period, then cut short. It returns the first reason that applies, or nothing
 * for a full day. The incomplete and cut-short reasons both list the missing serials as compact
 * ranges. DownloadEndText then counts the days, names the first few, and sums up the rest.
 */
#include "DownloadLeftOut.h"

#include <algorithm>
#include <cstdio>

namespace qinglan {
namespace {

std::string Serial(int serial)
{
    // Zero-padded to three digits: 7 becomes "007".
    char text[8];
    std::snprintf(text, sizeof text, "%03d", serial);
    return text;
}

// "页面缺少第 …… 期，未保存", naming the serials up to `through` that the page gives no draw for.
std::string MissingSerialsReason(const AwardPage& page, int through)
{
    // A serial is lacking when the page shows no marker for it, or shows one without a number
    // that reads (checked for the serials before the first gap, the only ones read).
    std::vector<bool> have(static_cast<std::size_t>(through) + 1, false);
    // A serial the page marks counts as present only when it lies above periodsListed. At or below
    // that, only a draw actually read for it (the next loop) counts.
    for (int serial = 1; serial <= page.lastSerialShown && serial <= through; ++serial)
        have[static_cast<std::size_t>(serial)] =
            page.serialsShown.test(static_cast<std::size_t>(serial)) && serial > page.periodsListed;
    for (const auto& draw : page.draws) {
        const int serial = draw.serial();
        if (serial >= 1 && serial <= through)
            have[static_cast<std::size_t>(serial)] = true;
    }
    std::string ranges;
    // Adjacent missing serials merge into one range. For example, missing 1–23 and 40 gives
    // "001–023、040".
    for (int serial = 1; serial <= through;) {
        if (have[static_cast<std::size_t>(serial)]) {
            ++serial;
            continue;
        }
        int last = serial;
        while (last + 1 <= through && !have[static_cast<std::size_t>(last + 1)])
            ++last;
        if (!ranges.empty())
            ranges += "、";
        ranges += last == serial ? Serial(serial) : Serial(serial) + "–" + Serial(last);
        serial = last + 1;
    }
    return "页面缺少第 " + ranges + " 期，未保存";
}

} // namespace

std::string UndrawnPageReason(const AwardPage& page)
{
    char serial[8];
    std::snprintf(serial, sizeof serial, "%03d", page.lastSerialShown);
    return std::string("页面列有尚未开奖的第 ") + serial + " 期，未保存";
}

std::string IncompletePageReason(const AwardPage& page)
{
    // A page with no results, or that shows no serial at all, has no range to name.
    if (!page.hasResults || page.lastSerialShown == 0)
        return "无结果";
    return MissingSerialsReason(page, page.lastSerialShown);
}

std::string CutShortPageReason(const AwardPage& page)
{
    return MissingSerialsReason(page, kDrawsPerDay);
}

std::optional<std::string> LeftOutReason(const AwardPage& page, LocalTime now)
{
    // The order matters: an incomplete page is reported as such even if it also lists an undrawn
    // period.
    if (!page.complete())
        return IncompletePageReason(page);
    if (page.listsUndrawn(now))
        return UndrawnPageReason(page);
    if (page.cutShort(now))
        return CutShortPageReason(page);
    return std::nullopt;
}

std::string UnreadReason(std::string_view why)
{
    return why.empty() ? std::string("未读到") : "未读到（" + std::string(why) + "）";
}

std::string DownloadEndText(std::size_t dayCount, const std::vector<LeftOutDay>& leftOut)
{
    if (leftOut.empty())
        return std::string(kHistoryDoneMessage);
    // The subtraction is clamped so that more left-out entries than days cannot wrap the unsigned
    // count.
    const std::size_t stored = dayCount > leftOut.size() ? dayCount - leftOut.size() : 0;
    std::string text = stored == 0
                           ? std::to_string(dayCount) + " 天的开奖号都未保存：\n"
                           : std::to_string(dayCount) + " 天中 " + std::to_string(stored) +
                                 " 天的开奖号已保存，" + std::to_string(leftOut.size()) + " 天未保存：\n";
    // For example, 30 days with 12 left out reads "30 天中 18 天…", names 10 days, and adds "另有 2
    // 天未保存。".
    const std::size_t named = std::min(leftOut.size(), kLeftOutDaysNamed);
    for (std::size_t i = 0; i < named; ++i)
        text += leftOut[i].text() + "\n";
    if (leftOut.size() > named)
        text += "另有 " + std::to_string(leftOut.size() - named) + " 天未保存。\n";
    // leftOut is not empty here, so at least one line was added. This drops the trailing newline
    // of the last line.
    text.pop_back();
    return text;
}

} // namespace qinglan
