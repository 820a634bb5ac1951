/*
 * Renders the plain texts that go with an exported or saved back-test: the request and its betting
 * plan as two lines, the notice for a cancelled run, and any text turned into "# " comment lines
 * for the head of a CSV file.
 */
#include "BacktestExport.h"

namespace qinglan::backtest {

std::string SettingsText(const BacktestRequest& r, const std::optional<betting::BettingPlan>& plan)
{
    std::string text = "回测设置：" + std::string(MakerKindName(r.kind)) + "，位数 " + r.positions.text() +
                       "，" + std::to_string(r.periods) + " 期，按期提取 " + (r.refill ? "开" : "关") +
                       "，每注 " + MoneyText(r.cost) + " 元，" + std::to_string(r.multiple) + " 倍，奖金 " +
                       MoneyText(r.prize) + " 元";
    if (r.kind == MakerKind::GroupSelect)
        text += "，组六奖金 " + MoneyText(r.groupSixPrize) + " 元";
    text += "\n";
    // With no plan, the second line is just 倍投：无.
    if (!plan)
        return text + "倍投：无\n";
    // A max multiple or stop-after of 0, and an absent capital, each show as 无.
    text += "倍投：" + betting::PlanText(*plan) + "，限倍 " +
            (plan->maxMultiple > 0 ? std::to_string(plan->maxMultiple) : std::string("无")) + "，止损 " +
            (plan->stopAfter > 0 ? std::to_string(plan->stopAfter) + " 期" : std::string("无")) +
            "，起始资金 " + (plan->capital ? betting::YuanText(*plan->capital) + " 元" : std::string("无")) +
            "\n";
    return text;
}

std::string CutShortText(const BacktestReport& report)
{
    return "已取消，显示已完成的 " + std::to_string(report.periods.size()) + " 期";
}

std::string CommentLines(std::string_view text)
{
    std::string out;
    std::size_t start = 0;
    // An empty text gives an empty result, and a final newline adds no extra line. An empty line
    // inside the text is kept: "a\n\nb" becomes "# a", "# " and "# b".
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        out += "# ";
        out += text.substr(start, end - start);
        out += "\n";
        start = end + 1;
    }
    return out;
}

} // namespace qinglan::backtest
