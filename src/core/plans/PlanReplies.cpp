/*
 * Two helpers that cut the body out of an HTML reply and turn its break tags into CR LF breaks.
 */
#include "PlanReplies.h"

#include "text/TextUtil.h"

namespace qinglan {

std::string BodyPayload(std::string_view html)
{
    const auto open = html.find("<body>");
    if (open == std::string_view::npos)
        return std::string(html);
    // 6 is the length of "<body>", so the payload starts right after the tag.
    const auto start = open + 6;
    const auto close = html.find("</body>", start);
    return std::string(html.substr(start, close == std::string_view::npos ? std::string_view::npos : close - start));
}

std::string BreaksToLines(std::string_view html)
{
    return ReplaceAll(ReplaceAll(html, "<br>", "\r\n"), "<p>", "\r\n\r\n");
}

} // namespace qinglan
