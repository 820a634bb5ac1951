// Reading the results site's trend page: a page of the real size and shape, and hostile pages that
// once froze the window (deep nesting, a flood of parse errors).
#include "draws/LatestDraw.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// One hundred rows, each with a period (161201001 to 161201100), a date, a five-digit number and
// ten omission cells, in a tbody with id cpdata after a header and navigation.
std::string RealTrendPage()
{
    std::string html = "<!DOCTYPE html><html><head><title>走势</title><style>td{padding:2px}</style></head><body>"
                       "<div class=\"nav\"><ul><li><a href=\"/\">首页</a><li><a href=\"/cqssc\">时时彩</a></ul></div>"
                       "<table class=\"chart\"><thead><tr><th>期号</th><th>日期</th><th>开奖号</th>";
    for (int digit = 0; digit < 10; ++digit)
        html += "<th>" + std::to_string(digit) + "</th>";
    html += "</tr></thead><tbody id=\"cpdata\">";
    for (int serial = 1; serial <= 100; ++serial) {
        char period[16];
        std::snprintf(period, sizeof period, "161201%03d", serial);
        html += std::string("<tr class=\"row\"><td class=\"issue\">") + period + "</td><td>2016-12-01</td>"
                "<td class=\"code\"><span>" + std::to_string(10000 + serial * 797 % 90000) + "</span></td>";
        for (int digit = 0; digit < 10; ++digit)
            html += "<td class=\"miss\">" + std::to_string((serial + digit) % 13) + "</td>";
        html += "</tr>\n";
    }
    html += "</tbody></table><div class=\"footer\">© results</div></body></html>";
    return html;
}

// Only opening div tags, never closed, until the text reaches the given size: at 200 KiB that is
// about 41 000 levels of nesting, at 8 MiB about 1.7 million.
std::string NestedPage(int bytes)
{
    std::string html = "<html><body>";
    while (static_cast<int>(html.size()) < bytes)
        html += "<div>";
    return html;
}

// Broken markup everywhere, but never deep: stray end tags, unclosed cells and bad attributes.
std::string ErrorFloodPage(int bytes)
{
    std::string html = "<html><body><table id=cpdata>";
    // Each repeat adds a stray end tag, a cell with a duplicated attribute, a lone "<", more stray
    // end tags and an unclosed paragraph, all at the same shallow depth.
    while (static_cast<int>(html.size()) < bytes)
        html += "</span><td a=\"1\" a=\"2\"><</b></i><p>";
    return html;
}

void BM_TrendPageRealSize(benchmark::State& state)
{
    const std::string html = RealTrendPage();
    for (auto _ : state) {
        auto page = qinglan::ParseTrendPage(html);
        benchmark::DoNotOptimize(page);
    }
    // Bytes per iteration times iterations, so the report shows throughput over the real-size
    // page.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(html.size()));
}
BENCHMARK(BM_TrendPageRealSize)->Unit(benchmark::kMillisecond);

void BM_TrendPageNested(benchmark::State& state)
{
    const std::string html = NestedPage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto page = qinglan::ParseTrendPage(html);
        benchmark::DoNotOptimize(page);
    }
}
// Two sizes, so the time can be compared as the nesting grows forty-fold.
BENCHMARK(BM_TrendPageNested)->Arg(200 * 1024)->Arg(8 * 1024 * 1024)->Unit(benchmark::kMillisecond);

void BM_TrendPageErrorFlood(benchmark::State& state)
{
    const std::string html = ErrorFloodPage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto page = qinglan::ParseTrendPage(html);
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_TrendPageErrorFlood)->Arg(200 * 1024)->Unit(benchmark::kMillisecond);

} // namespace
