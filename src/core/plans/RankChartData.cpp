/*
 * Reads the rank chart's request and reply. RankChartQueryOf splits a play name into request
 * fields, and PeriodsOfBoxText reads the period box. ParseRankChart turns reply lines into rank
 * series aligned on the latest draw and labels rows through SerialBefore. RankChartNote words what
 * was left out, and needs the same maxPeriods to name the periods kept.
 */
#include "RankChartData.h"

#include "text/TextUtil.h"

#include <algorithm>

namespace qinglan {
namespace {

constexpr int kSerialsPerDay = 120;

std::optional<int> SmallNumber(std::string_view text)
{
    text = TrimBlanks(text);
    // At most six digits and no sign keep the value below 1 000 000, so stoi cannot overflow;
    // blank or other text gives no rank.
    if (text.empty() || text.size() > 6 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoi(std::string(text));
}

} // namespace

Result<RankChartQuery> RankChartQueryOf(std::string_view playName, int periods)
{
    const auto fields = Split(playName, "_");
    if (fields.size() < 5)
        return Error{"玩法名称“" + std::string(playName) + "”不完整：应为 类别_位置_类型_期数_数量"};
    RankChartQuery query;
    query.periods = periods;
    query.playClass = fields[0];
    query.places = fields[1];
    query.kind = fields[2];
    // Fields after the fifth are ignored; "30期" becomes "30".
    query.periodCount = ReplaceAll(fields[3], "期", "");
    query.quantity = fields[4];
    return query;
}

std::optional<int> PeriodsOfBoxText(std::string_view text)
{
    if (!text.ends_with("期"))
        return std::nullopt;
    return SmallNumber(text.substr(0, text.size() - std::string_view("期").size()));
}

int SerialBefore(int latestSerial, int back)
{
    // The inner % can be negative, so the period is added and taken again. Latest 3 with back 5
    // gives (−3 + 120) % 120 + 1 = 118, a serial of the previous day.
    const int zeroBased = ((latestSerial - 1 - back) % kSerialsPerDay + kSerialsPerDay) % kSerialsPerDay;
    return zeroBased + 1;
}

Result<RankChartData> ParseRankChart(std::string_view reply, int latestSerial, int maxPeriods)
{
    const auto periods = static_cast<std::size_t>(std::clamp(maxPeriods, 1, kMaxChartPeriods));
    RankChartData chart;
    std::size_t rows = 0;
    for (std::size_t from = 0; from < reply.size();) {
        const auto end = std::min(reply.find('\n', from), reply.size());
        auto line = reply.substr(from, end - from);
        from = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        // Lines beyond a play's plans are counted, not read.
        if (chart.series.size() == kMaxChartPlans) {
            ++chart.plansLeftOut;
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string_view::npos)
            return Error{"名次走势数据格式不正确：“" + ElideForDisplay(line, 60) + "”缺少“:”"};
        RankSeries series;
        series.label = std::string(line.substr(0, colon));
        // The reply gives the newest rank first; only the newest periods are read, and the chart
        // draws the oldest first.
        auto values = line.substr(colon + 1);
        bool more = true;
        // With periods 2, "a:1,2,3" keeps 1 and 2 and stops with "3" unread, which sets
        // ranksLeftOut; "a:1,2" ends at its last value and does not. An empty value, or "a:"
        // alone, gives a missing rank.
        while (more && series.ranks.size() < periods) {
            const auto comma = values.find(',');
            series.ranks.push_back(SmallNumber(values.substr(0, comma)));
            if (comma == std::string_view::npos)
                more = false;
            else
                values.remove_prefix(comma + 1);
        }
        if (more)
            chart.ranksLeftOut = true;
        std::reverse(series.ranks.begin(), series.ranks.end());
        rows = std::max(rows, series.ranks.size());
        chart.series.push_back(std::move(series));
    }
    // A plan with a shorter history ends at the latest draw like the others.
    for (auto& series : chart.series)
        series.ranks.insert(series.ranks.begin(), rows - series.ranks.size(), std::nullopt);
    // Row r stands rows − 1 − r draws before the latest, so three rows with latest serial 2 are
    // labelled 120, 1, 2.
    for (std::size_t row = 0; row < rows; ++row)
        chart.rowLabels.push_back(
            std::to_string(SerialBefore(latestSerial, static_cast<int>(rows - 1 - row))));
    return chart;
}

std::string RankChartNote(const RankChartData& chart, int maxPeriods)
{
    std::string note;
    if (chart.plansLeftOut > 0)
        note += "回复中另有 " + std::to_string(chart.plansLeftOut) + " 个计划超出一个玩法的 " +
                std::to_string(kMaxChartPlans) + " 个，未画出";
    if (chart.ranksLeftOut) {
        if (!note.empty())
            note += "；";
        // Clamped as ParseRankChart clamps it, so with the same maxPeriods the note names the
        // number of periods actually kept.
        note += "只画最近 " + std::to_string(std::clamp(maxPeriods, 1, kMaxChartPeriods)) +
                " 期的名次，更早的未画出";
    }
    if (!note.empty())
        note += "。";
    return note;
}

} // namespace qinglan
