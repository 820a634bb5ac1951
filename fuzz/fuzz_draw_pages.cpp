// The results site: the latest-draw reply, the trend page and a day's award page.
#include "FuzzInput.h"
#include "draws/HistoryDownload.h"
#include "draws/LatestDraw.h"

#include <chrono>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace std::chrono;
    const auto text = qinglan::fuzz::AsText(data, size);
    (void)qinglan::ParseDrawReply(text);
    (void)qinglan::ParseTrendPage(text);
    (void)qinglan::ParseAwardPage(text, year_month_day(year(2026), month(12), day(13)));
    return 0;
}
