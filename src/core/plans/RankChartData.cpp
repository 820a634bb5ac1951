#include "RankChartData.h"

#include "text/TextUtil.h"

#include <algorithm>

namespace qinglan {
namespace {

constexpr int kSerialsPerDay = 120;

std::optional<int> SmallNumber(std::string_view text)
{
    text = TrimBlanks(text);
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
    const int zeroBased = ((latestSerial - 1 - back) % kSerialsPerDay + kSerialsPerDay) % kSerialsPerDay;
    return zeroBased + 1;
}

Result<RankChartData> ParseRankChart(std::string_view reply, int latestSerial)
{
    RankChartData chart;
    std::size_t rows = 0;
    for (auto line : Split(reply, "\n")) {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos)
            return Error{"名次走势数据格式不正确：“" + std::string(line.substr(0, 60)) + "”缺少“:”"};
        RankSeries series;
        series.label = std::string(line.substr(0, colon));
        const auto values = Split(line.substr(colon + 1), ",");
        // The reply gives the newest rank first; the chart draws the oldest first.
        for (auto value = values.rbegin(); value != values.rend(); ++value)
            series.ranks.push_back(SmallNumber(*value));
        rows = std::max(rows, series.ranks.size());
        chart.series.push_back(std::move(series));
    }
    // A plan with a shorter history ends at the latest draw like the others.
    for (auto& series : chart.series)
        series.ranks.insert(series.ranks.begin(), rows - series.ranks.size(), std::nullopt);
    for (std::size_t row = 0; row < rows; ++row)
        chart.rowLabels.push_back(std::to_string(SerialBefore(latestSerial, static_cast<int>(rows - 1 - row))));
    return chart;
}

} // namespace qinglan
