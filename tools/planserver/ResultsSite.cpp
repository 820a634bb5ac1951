/*
 * Serves the results site's HTML pages. handle maps a request path to either the trend page or one
 * day's award page, and answers 404 for anything else. Both pages read the published draws from
 * the shared DrawSource as of the service clock, so what they show moves with the clock offset.
 */
#include "ResultsSite.h"

#include "model/DrawNumber.h"
#include "text/TextUtil.h"

#include <algorithm>

namespace qinglan::planserver {
namespace {

constexpr std::string_view kAwardPrefix = "/award/cqssc/";

// "12345" becomes "1 2 3 4 5".
std::string Spaced(std::string_view number)
{
    std::string text;
    for (const char digit : number) {
        if (!text.empty())
            text += ' ';
        text += digit;
    }
    return text;
}

std::string ShortTime(LocalTime time)
{
    return FormatDateTime(time).substr(0, 16);
}

} // namespace

ResultsSite::ResultsSite(ServiceData& data) : m_data(data) {}

HttpReply ResultsSite::handle(const HttpRequest& request)
{
    if (request.path == "/cqssc/zuxuan-3xing.html") {
        const std::string text = FieldOf(request.query, "periodNumber");
        int count = kDefaultTrendPeriods;
        // Takes up to four digits, clamped to 1..1000: "0" shows 1 period and "5000" shows 1000.
        // An empty or non-digit value, or a longer one such as "12345", keeps the default of 100.
        // The length limit also keeps stoi in range.
        if (!text.empty() && text.size() <= 4 && IsDigitText(text))
            count = std::clamp(std::stoi(text), 1, kMaxTrendPeriods);
        return HttpReply{200, trendPage(count)};
    }
    if (StartsWith(request.path, kAwardPrefix)) {
        // /award/cqssc/yyyyMMdd.html
        const std::string_view name = std::string_view(request.path).substr(kAwardPrefix.size());
        // The name must be exactly eight digits plus ".html". An empty result from ParseDate, or
        // no page for the day, also ends in 404.
        if (name.size() != 13 || name.substr(8) != ".html" || !IsDigitText(name.substr(0, 8)))
            return HttpReply::notFound();
        const std::string iso = std::string(name.substr(0, 4)) + "-" + std::string(name.substr(4, 2)) + "-" +
                                std::string(name.substr(6, 2));
        const auto day = ParseDate(iso);
        if (!day)
            return HttpReply::notFound();
        auto page = awardPage(*day);
        if (!page)
            return HttpReply::notFound();
        return HttpReply{200, std::move(*page)};
    }
    return HttpReply::notFound();
}

std::string ResultsSite::trendPage(int count) const
{
    const auto draws = m_data.draws.recentPublished(m_data.clock.now(), count);
    std::string page =
        "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
        "<title>重庆时时彩组选三星走势图</title>\r\n</head>\r\n<body>\r\n"
        "<h1>重庆时时彩 组选三星走势 近" +
        std::to_string(count) +
        "期</h1>\r\n<table class=\"chart\">\r\n<thead>\r\n"
        "<tr><th>期号</th><th>开奖时间</th><th>开奖号码</th><th>组选形态</th></tr>\r\n</thead>\r\n"
        "<tbody id=\"cpdata\">\r\n";
    for (const Draw& draw : draws) {
        // The shape looks only at the last three digits. Any two equal gives 组三, and so do three
        // alike such as 777; otherwise it is 组六. The number must have at least five characters.
        page += "<tr><td class=\"issue\">" + draw.period + "</td><td class=\"time\">" +
                ShortTime(draw.drawTime) + "</td><td class=\"number\"> " + draw.number +
                " </td><td class=\"shape\">" +
                (draw.number[2] == draw.number[3] || draw.number[3] == draw.number[4] ||
                         draw.number[2] == draw.number[4]
                     ? "组三"
                     : "组六") +
                "</td></tr>\r\n";
    }
    page += "</tbody>\r\n</table>\r\n</body>\r\n</html>\r\n";
    return page;
}

std::optional<std::string> ResultsSite::awardPage(Date day) const
{
    const LocalTime now = m_data.clock.now();
    // A day after today's date gives no page, so handle answers 404. Today and past days are
    // served even before their first draw.
    if (std::chrono::local_days{day} > std::chrono::local_days{DateOf(now)})
        return std::nullopt;
    const auto draws = m_data.draws.publishedOn(day, now);
    std::string page =
        "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>重庆时时彩 " +
        FormatDate(day) + " 开奖结果</title>\r\n</head>\r\n<body>\r\n<h1>重庆时时彩 " + FormatDate(day) +
        " 开奖结果</h1>\r\n";
    if (draws.empty()) {
        // A day without published draws still answers 200, showing the empty notice.
        page += "<p class=\"empty\">今日尚未开奖</p>\r\n</body>\r\n</html>\r\n";
        return page;
    }
    page += "<div class=\"lottery-results\">\r\n<ul>\r\n";
    // Each period's digits stand in the attribute before its marker, blank-separated, so that the
    // text from 11 characters before `data-period=` holds exactly the five digits.
    for (const Draw& draw : draws) {
        page += "<li data-result=\"" + Spaced(draw.number) + "\" data-period=\"" + draw.period +
                "\"><span class=\"issue\">" + draw.period.substr(6) + "</span> <span class=\"time\">" +
                ShortTime(draw.drawTime).substr(11) + "</span> <span class=\"balls\">" + Spaced(draw.number) +
                "</span></li>\r\n";
    }
    page += "</ul>\r\n</div>\r\n</body>\r\n</html>\r\n";
    return page;
}

} // namespace qinglan::planserver
