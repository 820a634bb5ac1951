#pragma once

#include "DrawClock.h"
#include "DrawSchedule.h"
#include "model/CivilTime.h"
#include "model/Result.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan {

// A draw as a source reports it.
struct ReportedDraw
{
    std::string period; // yyMMddNNN
    std::string number; // five digits, or "——" when the source gave no numeric result
    std::string date;   // yyyy-MM-dd
    int serial() const;
};

// The plan server's draw reply "period|number|date"; nothing for a reply without "|" or with
// fewer than three fields. A number that is not five digits becomes "——".
std::optional<ReportedDraw> ParseDrawReply(std::string_view reply);

// The draws of the results site's trend page: the rows of the element with id "cpdata", cell 0
// the period and cell 2 the number, in document order. The day is taken from the period. Reading
// stops at the first row that cannot be read (too few cells, no valid period) or when there is no
// such element: the rows before it are kept, and error says why reading stopped.
struct TrendPage
{
    std::vector<ReportedDraw> draws;
    std::optional<std::string> error;
};
TrendPage ParseTrendPage(std::string_view html);

// The texts of the main window's header and balloon for the latest draw.
inline constexpr std::string_view kDrawBalloonTitle = "青岚排名计划集合";
inline constexpr std::string_view kRefreshingNumber = "-----";
inline constexpr std::string_view kRefreshingLabel = "正在刷新最新开奖号...";
std::string LatestPeriodLabel(std::string_view period); // "第" + period + "期："
std::string DrawBalloonText(const ReportedDraw& draw);   // "第" + period + "期开奖：" + number

// The main window's draw clock: which period it awaits, which draw it shows last, the timer's
// state. A window feeds it ticks and replies and shows what comes back.
class DrawTracker
{
public:
    explicit DrawTracker(Date today, int delaySeconds = kDrawDelaySeconds);

    // What a reply of the plan server's draw endpoint does.
    enum class ReplyEffect {
        Repeat,     // the shown draw again: poll every 3 s
        NewDraw,    // shown, stored, clock moved on
        NotYetDrawn // a period whose draw time has not come by now: not shown, not stored, the
                    // clock goes on as it was
    };
    // now: the program's clock; its day is "today".
    ReplyEffect acceptLatest(const ReportedDraw& draw, LocalTime now);
    // A row of the trend page: the clock follows it, nothing is shown. False for a period whose
    // draw time has not come by now: the row is not to be stored and the clock does not follow it.
    bool acceptTrendRow(const ReportedDraw& draw, LocalTime now);
    // The manual refresh: whatever comes next counts as new.
    void forgetShownDraw() { m_lastDrawPeriod.clear(); }

    DrawClockTick tick(LocalTime now);

    const std::string& currentPeriod() const { return m_currentPeriod; }
    const std::string& lastDrawPeriod() const { return m_lastDrawPeriod; }
    const DrawSchedule& schedule() const { return m_schedule; }
    void rebuildSchedule(Date today) { m_schedule = BuildDrawSchedule(today); }

    bool timerEnabled() const { return m_timerEnabled; }
    int intervalMs() const { return m_intervalMs; }
    void enableTimer() { m_timerEnabled = true; }

private:
    void advance(const std::string& period, Date today);

    DrawSchedule m_schedule;
    std::string m_currentPeriod;
    std::string m_lastDrawPeriod;
    int m_delaySeconds;
    bool m_timerEnabled = false;
    int m_intervalMs = kCountingIntervalMs;
};

} // namespace qinglan
