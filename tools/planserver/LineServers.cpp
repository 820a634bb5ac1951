/*
 * Answers a line server's request for /hyg/<id>.html with that complimentary plan's page as plain
 * text in gb2312, built from its record at the newest published draw.
 */
#include "LineServers.h"

#include "Gb2312.h"
#include "PlanPages.h"
#include "model/DrawNumber.h"
#include "text/TextUtil.h"

namespace qinglan::planserver {
namespace {

constexpr std::string_view kPrefix = "/hyg/";

} // namespace

LineServer::LineServer(ServiceData& data) : m_data(data) {}

HttpReply LineServer::handle(const HttpRequest& request)
{
    if (!StartsWith(request.path, kPrefix))
        return HttpReply::notFound();
    const std::string_view rest = std::string_view(request.path).substr(kPrefix.size());
    const auto dot = rest.find(".html");
    // Accepts only one to six digits followed directly by ".html". For "12.html" the dot is at 2
    // and the size is 7 = 2 + 5, and six digits keep stoi far inside int range.
    if (dot == std::string_view::npos || dot == 0 || dot > 6 || rest.size() != dot + 5 ||
        !IsDigitText(rest.substr(0, dot)))
        return HttpReply::notFound();
    const int id = std::stoi(std::string(rest.substr(0, dot)));
    PlanCatalogue& plans = m_data.giftPlans;
    if (id >= static_cast<int>(plans.plans().size()))
        return HttpReply::notFound();
    const Plan& plan = plans.plans()[static_cast<std::size_t>(id)];
    const auto record = plans.record(id, m_data.draws.latestPublished(m_data.clock.now()).index);
    const std::string text = PlainPlanText(MakePlanText(plan, plans.playOf(plan), *record, m_data.draws));
    return HttpReply{200, EncodeGb2312(text), "text/html; charset=gb2312"};
}

} // namespace qinglan::planserver
