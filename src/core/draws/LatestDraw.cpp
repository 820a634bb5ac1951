/*
 * Reads draw results from two sources and tracks the coming draw. ParseDrawReply reads a
 * "|"-separated reply, and ParseTrendPage reads the rows of the table with id cpdata. Both trim
 * cells, refuse invalid period codes and put kNoDrawResult in place of a bad number. DrawTracker
 * holds the schedule, the current period and the last draw seen; accepted draws move the period
 * on, and the request interval switches between fetching and counting.
 */
#include "LatestDraw.h"

#include "PeriodCode.h"
#include "model/DrawNumber.h"
#include "text/TextUtil.h"

#include "text/HtmlDocument.h"

namespace qinglan {
namespace {

std::string NumberOrNoResult(std::string_view number)
{
    // Any text that fails IsDrawNumber, the empty text included, becomes kNoDrawResult, so callers
    // see one marker for a draw without a result.
    return IsDrawNumber(number) ? std::string(number) : std::string(kNoDrawResult);
}

std::string_view TrimSpace(std::string_view text)
{
    const char* blanks = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    // A non-breaking space (U+00A0) around a cell's text counts as a blank too.
    auto trimmed = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    // ASCII blanks are cut first, then each two-byte UTF-8 sequence C2 A0 at the start and at the
    // end.
    while (StartsWith(trimmed, "\xC2\xA0"))
        trimmed.remove_prefix(2);
    while (trimmed.size() >= 2 && trimmed.substr(trimmed.size() - 2) == "\xC2\xA0")
        trimmed.remove_suffix(2);
    return trimmed;
}

} // namespace

int ReportedDraw::serial() const
{
    return PeriodSerial(period).value_or(0);
}

std::optional<ReportedDraw> ParseDrawReply(std::string_view reply)
{
    const auto fields = Split(reply, "|");
    // Fields are period, number and date in that order; extra fields are ignored, and fewer than
    // three give no draw.
    if (fields.size() < 3)
        return std::nullopt;
    ReportedDraw draw{std::string(TrimSpace(fields[0])), NumberOrNoResult(TrimSpace(fields[1])),
                      std::string(TrimSpace(fields[2]))};
    if (!IsPeriodCode(draw.period))
        return std::nullopt;
    return draw;
}

TrendPage ParseTrendPage(std::string_view html)
{
    TrendPage page;
    const HtmlDocument document(html);
    if (document.tooDeep()) {
        page.error = "走势页面嵌套过深，无法读取";
        return page;
    }
    const HtmlDocument::Node table = document.findById("cpdata");
    if (!table) {
        page.error = "走势页面中没有开奖数据";
        return page;
    }
    for (const HtmlDocument::Node row : HtmlDocument::descendantsByTag(table, "tr")) {
        const auto cells = HtmlDocument::descendantsByTag(row, "td");
        // One short row ends the parse with an error, but the draws from the rows before it stay
        // in page.draws.
        if (cells.size() < 3) {
            page.error = "走势页面的开奖行不完整";
            return page;
        }
        const std::string periodText = HtmlDocument::innerText(cells[0]);
        const std::string numberText = HtmlDocument::innerText(cells[2]);
        ReportedDraw draw{std::string(TrimSpace(periodText)), NumberOrNoResult(TrimSpace(numberText)), {}};
        if (!IsPeriodCode(draw.period)) {
            page.error = "走势页面的期号无效：" + draw.period;
            return page;
        }
        // The date is derived from the period, not read from a cell.
        draw.date = PeriodDateText(draw.period);
        page.draws.push_back(std::move(draw));
    }
    return page;
}

std::string LatestPeriodLabel(std::string_view period)
{
    return "第" + std::string(period) + "期：";
}

std::string DrawBalloonText(const ReportedDraw& draw)
{
    return "第" + draw.period + "期开奖：" + draw.number;
}

DrawTracker::DrawTracker(Date today, int delaySeconds)
    : m_schedule(BuildDrawSchedule(today)), m_delaySeconds(delaySeconds)
{
}

void DrawTracker::advance(const std::string& period, Date today)
{
    const auto next = AdvancePeriod(period, today);
    if (!next.ok())
        return;
    // When AdvancePeriod fails, the tracker keeps its period and schedule; a rebuild makes a new
    // schedule for today.
    if (next->rebuildSchedule)
        m_schedule = BuildDrawSchedule(today);
    m_currentPeriod = next->nextPeriod;
}

DrawTracker::ReplyEffect DrawTracker::acceptLatest(const ReportedDraw& draw, LocalTime now)
{
    // The timer is switched on for every reply, even one refused below.
    m_timerEnabled = true;
    // A reply ahead of the schedule would move the countdown past draws still to come.
    if (!IsDrawnBy(draw.period, now))
        return ReplyEffect::NotYetDrawn;
    const Date today = DateOf(now);
    if (draw.period == m_lastDrawPeriod) {
        // The same period again keeps polling at the fetching interval until a new draw arrives.
        m_intervalMs = kFetchingIntervalMs;
        return ReplyEffect::Repeat;
    }
    advance(draw.period, today);
    m_lastDrawPeriod = draw.period;
    m_intervalMs = kCountingIntervalMs;
    return ReplyEffect::NewDraw;
}

bool DrawTracker::acceptTrendRow(const ReportedDraw& draw, LocalTime now)
{
    if (!IsDrawnBy(draw.period, now))
        return false;
    // Unlike acceptLatest, this leaves the timer and the interval as they are.
    m_lastDrawPeriod = draw.period;
    advance(draw.period, DateOf(now));
    return true;
}

DrawClockTick DrawTracker::tick(LocalTime now)
{
    DrawClockTick result = TickDrawClock(m_currentPeriod, m_schedule, now, m_delaySeconds);
    // When the clock asks for the latest draw, polling starts at the fetching interval.
    if (result.requestLatestDraw)
        m_intervalMs = kFetchingIntervalMs;
    return result;
}

} // namespace qinglan
