/*
 * Builds a plan's text once and renders it in three page forms. MakePlanText fills a PlanText with
 * three heading lines for the latest score, up to kCyclesShown finished cycles oldest first, and
 * last the waiting line of the open cycle. The three renderers only join those same lines with
 * each server's separators and wrappers, so the content never differs between sources.
 */
#include "PlanPages.h"

#include "draws/PeriodCode.h"

#include <cstdio>

namespace qinglan::planserver {
namespace {

// Writes the first draw's full period and only the last draw's serial, padded to three digits: a
// last serial of 33 gives "-033期".
std::string Span(const Cycle& cycle, const DrawSource& draws)
{
    const Draw last = draws.drawAt(cycle.last);
    // Room for three digits and the terminator; snprintf truncates anything longer.
    char serial[8];
    std::snprintf(serial, sizeof serial, "%03d", last.serial);
    return draws.drawAt(cycle.first).period + "-" + serial + "期";
}

std::string Joined(const std::vector<std::string>& lines, std::string_view separator)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text.append(separator);
        text.append(lines[i]);
    }
    return text;
}

} // namespace

PlanText MakePlanText(const Plan& plan, const Play& play, const PlanRecord& record, const DrawSource& draws)
{
    PlanText text;
    const Score score = record.scoreAt(record.latest);
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.1f%%", score.rate());
    text.heading.push_back("计划名称：" + plan.name);
    text.heading.push_back("玩法：" + play.name());
    text.heading.push_back("近" + std::to_string(score.hits + score.misses) + "轮 中" +
                           std::to_string(score.hits) + " 挂" + std::to_string(score.misses) + " 中奖率" +
                           rate);

    // Takes the tail of finished: with 20 finished cycles the loop starts at the sixth and shows
    // 15.
    const std::size_t shown = std::min<std::size_t>(record.finished.size(), kCyclesShown);
    for (auto cycle = record.finished.end() - static_cast<std::ptrdiff_t>(shown);
         cycle != record.finished.end(); ++cycle) {
        const Draw deciding = draws.drawAt(cycle->deciding);
        text.cycles.push_back(Span(*cycle, draws) + " 【" + cycle->numberText + "】 开奖:" + deciding.period +
                              " " + deciding.number + " " + (cycle->hit ? "中" : "挂"));
    }
    // The open cycle is always appended, even when no cycle has finished yet.
    text.cycles.push_back(Span(record.open, draws) + " 等待中...(" +
                          draws.drawAt(record.open.deciding).period + ") 【" + record.open.numberText + "】");
    return text;
}

std::string PlanPageHtml(const PlanText& text, const std::string& title)
{
    return "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
           "charset=utf-8\">\r\n<title>" +
           title + "</title>\r\n</head>\r\n<body>欢迎参考：<p>" + Joined(text.heading, "<br>") + "<p>" +
           Joined(text.cycles, "<br>") + "</body>\r\n</html>\r\n";
}

std::string SecondServerPageHtml(const PlanText& text, bool sections)
{
    return "<html>\r\n<body>" + Joined(text.heading, "<br>") + (sections ? "<p>" : "<br>") +
           Joined(text.cycles, "<br>") + "</body>\r\n</html>\r\n";
}

std::string PlainPlanText(const PlanText& text)
{
    return Joined(text.heading, "\r\n") + "\r\n\r\n" + Joined(text.cycles, "\r\n") + "\r\n";
}

} // namespace qinglan::planserver
