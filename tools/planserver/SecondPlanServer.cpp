/*
 * Answers the second plan server's endpoints from the shared secondPlans catalogue. handle routes
 * each path to the name lister, the content lookup, a numbered plan page or one of the
 * custom-scheme endpoints. Every listing and page reads scores and records as of the newest draw
 * published by the service clock and orders plans through PlanCatalogue::ranked. Each payload is
 * wrapped in the same minimal HTML body. Plan ids serve directly as indices into plans().
 */
#include "SecondPlanServer.h"

#include "PlanLists.h"
#include "PlanPages.h"
#include "model/DrawNumber.h"
#include "text/TextUtil.h"

#include <cstdio>

namespace qinglan::planserver {
namespace {

constexpr std::string_view kPagePrefix = "/jihua/";

HttpReply Body(const std::string& payload)
{
    return HttpReply{200, "<html>\r\n<head><meta charset=\"utf-8\"></head>\r\n<body>" + payload +
                              "</body>\r\n</html>\r\n"};
}

std::string RateText(const Score& score)
{
    char text[32];
    // One decimal place, so a rate of 66.666 reads "66.7".
    std::snprintf(text, sizeof text, "%.1f", score.rate());
    return text;
}

} // namespace

SecondPlanServer::SecondPlanServer(ServiceData& data) : m_data(data) {}

std::string SecondPlanServer::PlanPagePath(int planId)
{
    // PlanPagePath(12) gives "/jihua/12.html", which planPage parses back to 12.
    return std::string(kPagePrefix) + std::to_string(planId) + ".html";
}

HttpReply SecondPlanServer::handle(const HttpRequest& request)
{
    if (request.path == "/getjihuaname.asp")
        return planNames(request);
    if (request.path == "/getcontent.asp")
        return content(request);
    // The prefix test runs after the exact paths, none of which start with /jihua/.
    if (StartsWith(request.path, kPagePrefix))
        return planPage(request);
    if (request.path == "/getcustom.asp")
        return customList(request);
    if (request.path == "/getcustomcontent.asp")
        return customContent(request);
    return HttpReply::notFound();
}

HttpReply SecondPlanServer::planNames(const HttpRequest& request)
{
    PlanCatalogue& plans = m_data.secondPlans;
    const std::int64_t latest = m_data.draws.latestPublished(m_data.clock.now()).index;
    const int page = PageField(request.query);
    const std::string orders = FieldOf(request.query, "orders");
    std::vector<std::string> entries;
    // orders 0 lists names in catalogue order and orders 1 lists them ranked with scores, each
    // only up to kOwnSourcePages pages. orders 2 ignores the page and returns one comma-separated
    // line of play names. orders 3 serves only page 1 of a single play's ranking. Any other
    // combination gives an empty list page.
    if (orders == "0" && page <= kOwnSourcePages) {
        for (const Plan& plan : plans.plans())
            entries.push_back(plan.name);
    } else if (orders == "1" && page <= kOwnSourcePages) {
        std::vector<int> all;
        for (const Plan& plan : plans.plans())
            all.push_back(plan.id);
        for (const int id : plans.ranked(all, latest, latest)) {
            // The cap is kOwnSourcePages full pages, so ranked entries past the last page that can
            // be served are never built.
            if (entries.size() >= static_cast<std::size_t>(kEntriesPerPage * kOwnSourcePages))
                break;
            entries.push_back(RankedName(plans.plans()[static_cast<std::size_t>(id)],
                                         plans.record(id, latest)->scoreAt(latest)));
        }
    } else if (orders == "2") {
        std::string text;
        for (const auto& name : PlayNames(plans))
            text += (text.empty() ? "" : ",") + name;
        return Body(text);
    } else if (orders == "3" && page == 1) {
        if (const auto play = plans.findPlay(FieldOf(request.query, "wf"))) {
            // An unknown wf finds no play and leaves the list empty; each entry appends the plan's
            // page path after "|".
            for (const int id : plans.ranked(plans.plansOfPlay(*play), latest, latest))
                entries.push_back(RankedName(plans.plans()[static_cast<std::size_t>(id)],
                                             plans.record(id, latest)->scoreAt(latest)) +
                                  "|" + PlanPagePath(id));
        }
    }
    return Body(ListPage(entries, page));
}

HttpReply SecondPlanServer::content(const HttpRequest& request)
{
    PlanCatalogue& plans = m_data.secondPlans;
    const std::string name = FieldOf(request.query, "jhname");
    std::optional<int> id = plans.findPlan(name);
    const bool playRanking = FieldOf(request.query, "QingLanClass") == "3";
    if (id && playRanking) {
        // A play ranking names the play too; the plan must belong to it.
        const auto play = plans.findPlay(FieldOf(request.query, "wf"));
        // An unknown play, or a plan that belongs to another play, is answered as a missing plan.
        if (!play || plans.plans()[static_cast<std::size_t>(*id)].play != *play)
            id.reset();
    }
    if (!id)
        return Body("计划不存在");
    // Plan rankings of the other modes read "<p>" as a paragraph break; the play ranking only "<br>".
    return page(*id, !playRanking);
}

HttpReply SecondPlanServer::planPage(const HttpRequest& request)
{
    const std::string_view rest = std::string_view(request.path).substr(kPagePrefix.size());
    const auto dot = rest.find(".html");
    // Accepts one to six digits followed by exactly ".html". "/jihua/007.html" gives id 7, while
    // "/jihua/.html", "/jihua/1.htmlx" or seven digits give 404. The six-digit limit also keeps
    // stoi in range and the id non-negative.
    if (dot == std::string_view::npos || dot == 0 || dot > 6 || rest.size() != dot + 5 ||
        !IsDigitText(rest.substr(0, dot)))
        return HttpReply::notFound();
    const int id = std::stoi(std::string(rest.substr(0, dot)));
    if (id >= static_cast<int>(m_data.secondPlans.plans().size()))
        return HttpReply::notFound();
    return page(id, false);
}

HttpReply SecondPlanServer::page(int planId, bool sections)
{
    const LocalTime now = m_data.clock.now();
    // While plans are being recomputed after a new draw, every plan page answers 404, whether
    // reached through content or by path.
    if (m_data.recomputing(now))
        return HttpReply::notFound();
    PlanCatalogue& plans = m_data.secondPlans;
    const Plan& plan = plans.plans()[static_cast<std::size_t>(planId)];
    const auto record = plans.record(planId, m_data.draws.latestPublished(now).index);
    return HttpReply{
        200, SecondServerPageHtml(MakePlanText(plan, plans.playOf(plan), *record, m_data.draws), sections)};
}

HttpReply SecondPlanServer::customList(const HttpRequest& request)
{
    // One "<br>" line per plan: category|name|hits|misses|rate, a category's plans together and
    // best first, so that a plan's rank is its place among its category's lines.
    PlanCatalogue& plans = m_data.secondPlans;
    const std::int64_t latest = m_data.draws.latestPublished(m_data.clock.now()).index;
    std::string payload;
    // The wf and ws fields choose the plays; a play with no plans adds no lines.
    for (const int play : plans.playsOf(FieldOf(request.query, "wf"), FieldOf(request.query, "ws"))) {
        const std::string category = plans.plays()[static_cast<std::size_t>(play)].category();
        for (const int id : plans.ranked(plans.plansOfPlay(play), latest, latest)) {
            const Score score = plans.record(id, latest)->scoreAt(latest);
            payload += category + "|" + plans.plans()[static_cast<std::size_t>(id)].name + "|" +
                       std::to_string(score.hits) + "|" + std::to_string(score.misses) + "|" +
                       RateText(score) + "<br>";
        }
    }
    return Body(payload);
}

HttpReply SecondPlanServer::customContent(const HttpRequest& request)
{
    // The message: play|places|name-or-rank|category||| per chosen plan. Each plan found answers
    // with one line holding its play name in "（…）" and its waiting proposal in "[…]".
    PlanCatalogue& plans = m_data.secondPlans;
    const LocalTime now = m_data.clock.now();
    const std::int64_t latest = m_data.draws.latestPublished(now).index;
    // The proposal is shown for the period after the newest published one.
    const Draw awaited = m_data.draws.drawAt(latest + 1);
    const std::string message = FieldOf(request.query, "msg");
    std::string lines;
    for (const auto piece : Split(message, "|||")) {
        const auto fields = Split(piece, "|");
        // A piece with fewer than four fields is skipped. So is one whose category matches none of
        // the chosen plays.
        if (fields.size() < 4)
            continue;
        std::optional<int> chosen;
        for (const int play : plans.playsOf(fields[0], fields[1])) {
            if (plans.plays()[static_cast<std::size_t>(play)].category() != fields[3])
                continue;
            const auto order = plans.ranked(plans.plansOfPlay(play), latest, latest);
            const std::string_view pick = fields[2];
            // A pick of one to three digits is a 1-based rank: "2" chooses the second-best plan,
            // while "0" or a rank past the end chooses nothing. Any other pick is read as a plan
            // name. A later matching play or name replaces an earlier choice.
            if (!pick.empty() && pick.size() <= 3 && IsDigitText(pick)) {
                const auto rank = static_cast<std::size_t>(std::stoi(std::string(pick)));
                if (rank >= 1 && rank <= order.size())
                    chosen = order[rank - 1];
            } else {
                for (const int id : order) {
                    if (plans.plans()[static_cast<std::size_t>(id)].name == pick)
                        chosen = id;
                }
            }
        }
        if (!chosen)
            continue;
        const Plan& plan = plans.plans()[static_cast<std::size_t>(*chosen)];
        const auto record = plans.record(*chosen, latest);
        lines += "\r\n" + plan.name + "（" + plans.playOf(plan).name() + "）第" + awaited.period + "期 [" +
                 record->open.numberText + "]";
    }
    // The client drops the first two characters of the body: the line break before the first line.
    return Body(lines.empty() ? "\r\n" : lines);
}

} // namespace qinglan::planserver
