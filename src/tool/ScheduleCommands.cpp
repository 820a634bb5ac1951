/*
 * Runs the schedule and next-period commands, which work from the local date unless one is given.
 * schedule prints each of the day's kDrawsPerDay draw slots, numbered with three digits.
 * next-period checks a yyMMddNNN period code and prints the code that AdvancePeriod gives as the
 * next one, relative to today or to --today.
 */
#include "ToolCommands.h"
#include "draws/DrawSchedule.h"
#include "draws/PeriodCode.h"

#include <ctime>
#include <ostream>

namespace qinglan::tool {
namespace {

Date LocalToday()
{
    // localtime_r fills a caller-owned tm. tm_year counts from 1900 and tm_mon from 0, hence the
    // +1900 and +1 below.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return Date{std::chrono::year{local.tm_year + 1900}, std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

} // namespace

int RunSchedule(const Args& args, std::ostream& out, std::ostream& err)
{
    if (args.size() > 1)
        return BadUsage(err, "schedule 至多要一个参数：日期 yyyy-MM-dd");
    Date day = LocalToday();
    if (args.size() == 1) {
        const auto parsed = ParseDate(args[0]);
        if (!parsed)
            return BadUsage(err, "不是 yyyy-MM-dd 格式的日期：'" + args[0] + "'");
        day = *parsed;
    }
    const DrawSchedule schedule = BuildDrawSchedule(day);
    // "%03d" gives "001" for n = 1; eight bytes hold three digits and the terminator.
    char serial[8];
    for (int n = 1; n <= kDrawsPerDay; ++n) {
        std::snprintf(serial, sizeof serial, "%03d", n);
        out << serial << ' ' << schedule.slotText(n) << '\n';
    }
    return kExitOk;
}

int RunNextPeriod(const Args& args, std::ostream& out, std::ostream& err)
{
    std::string code;
    Date today = LocalToday();
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--today") {
            if (i + 1 >= args.size())
                return MissingValue(err, args[i]);
            const auto parsed = ParseDate(args[++i]);
            if (!parsed)
                return BadUsage(err, "不是 yyyy-MM-dd 格式的日期：'" + args[i] + "'");
            today = *parsed;
        } else if (code.empty()) {
            code = args[i];
        } else {
            return BadUsage(err, "next-period 只要一个期号");
        }
    }
    if (code.empty())
        return BadUsage(err, "next-period 缺少期号 yyMMddNNN");
    if (!IsPeriodCode(code))
        return BadUsage(err, "不是期号 yyMMddNNN（期数 001-120）：'" + code + "'");
    // The code has already passed IsPeriodCode here, so value() is taken without checking it
    // again.
    out << AdvancePeriod(code, today).value().nextPeriod << '\n';
    return kExitOk;
}

} // namespace qinglan::tool
