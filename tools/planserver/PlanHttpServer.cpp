/*
 * Serves the desktop program's own HTTP service. handle routes each lower-cased path to one reply
 * builder, most of which read the shared ServiceData for configuration, accounts, the clock, the
 * draws and the two plan catalogues. Plan lists, plan pages and rank charts all rank or render
 * plan records at the newest draw published by the clock's current time. Replies are UTF-8 text or
 * HTML, with fields joined by separators such as "|" and ",". This server's own address is set
 * through setOwnAddress and read and written under a mutex.
 */
#include "PlanHttpServer.h"

#include "PlanLists.h"
#include "PlanPages.h"
#include "ReadmeRtf.h"
#include "draws/PeriodCode.h"
#include "model/DrawNumber.h"
#include "text/TextUtil.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace qinglan::planserver {
namespace {

constexpr std::string_view kPlanPagePrefix = "/qinglanpc/jihua/";
constexpr std::string_view kPlanPageSuffix = ".html";

HttpReply Text(std::string body)
{
    return HttpReply{200, std::move(body), "text/html; charset=utf-8"};
}

HttpReply MethodNotAllowed()
{
    return HttpReply{405, "Method Not Allowed", "text/plain"};
}

// The number in a path such as /qinglanpc/jihua/12.html.
std::optional<int> IdInPath(std::string_view path, std::string_view prefix, std::string_view suffix)
{
    // Requires at least one character between prefix and suffix: "/qinglanpc/jihua/12.html" leaves
    // "12", while "/qinglanpc/jihua/.html" is refused.
    if (!StartsWith(path, prefix) || path.size() <= prefix.size() + suffix.size() ||
        path.substr(path.size() - suffix.size()) != suffix)
        return std::nullopt;
    const auto digits = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    // At most six digits, so the value stays far below the int range.
    if (digits.size() > 6 || !IsDigitText(digits))
        return std::nullopt;
    return std::stoi(std::string(digits));
}

} // namespace

PlanHttpServer::PlanHttpServer(ServiceData& data) : m_data(data) {}

// Stores the address as host:port text, which contentAddress uses when a request carries no usable
// Host header.
void PlanHttpServer::setOwnAddress(const ListenAddress& address)
{
    std::lock_guard lock(m_addressMutex);
    m_ownAddress = address.text();
}

std::string PlanHttpServer::PlanPagePath(int planId)
{
    return std::string(kPlanPagePrefix) + std::to_string(planId) + std::string(kPlanPageSuffix);
}

std::string PlanHttpServer::GiftPagePath(int planId)
{
    return "/hyg/" + std::to_string(planId) + ".html";
}

HttpReply PlanHttpServer::handle(const HttpRequest& request)
{
    const std::string& path = request.path;
    // Paths arrive lower-cased from HttpEndpoint, so these literals are lower case; the account
    // endpoints answer 405 to any method but POST.
    if (path == "/qinglanpc/login.asp")
        return request.method == "POST" ? login(request) : MethodNotAllowed();
    if (path == "/qinglanpc/readme.rtf")
        return readme();
    if (path == "/qinglanpc/checkver.asp")
        return checkVersion();
    if (path == "/qinglanpc/welcome.asp")
        return Text(m_data.config.welcomeText);
    if (path == "/qinglanpc/getjihuaname.asp")
        return planNames(request);
    if (path == "/qinglanpc/getcontent.asp")
        return contentAddress(request);
    if (StartsWith(path, kPlanPagePrefix))
        return planPage(request);
    if (path == "/qinglanpc/kline.asp")
        return rankChart(request);
    if (path == "/getjianghao.asp")
        return latestDraw();
    if (path == "/qinglanpc/reguser_pc.asp")
        return request.method == "POST" ? registerUser(request) : MethodNotAllowed();
    if (path == "/qinglanpc/editpassword.asp")
        return request.method == "POST" ? editPassword(request) : MethodNotAllowed();
    if (path == "/qinglanjihua/reguser.asp")
        return Text("<html><head><meta charset=\"utf-8\"><title>用户注册</title></head><body>"
                    "<p>请在青岚排名计划集合版的登录窗口点击“免费注册”注册帐号。</p></body></html>");
    if (path == "/mobile/" || path == "/mobile")
        return Text("<html><head><meta charset=\"utf-8\"><title>青岚手机版</title></head><body>"
                    "<p>青岚排名计划集合 安卓版下载页（本地演示服务，暂无安装包）。</p></body></html>");
    return HttpReply::notFound();
}

HttpReply PlanHttpServer::login(const HttpRequest& request)
{
    const std::string name = FieldOf(request.form, "username");
    const std::string password = FieldOf(request.form, "password");
    // An empty name is refused before the store is asked; on success the reply is OK|name|current
    // local date and time.
    if (!name.empty() && m_data.accounts.verify(name, password))
        return Text("OK|" + name + "|" + FormatDateTime(m_data.clock.now()));
    return Text("用户名或密码错误，请重新登录。");
}

HttpReply PlanHttpServer::readme()
{
    std::string body = DefaultReadmeRtf();
    // A configured readme file replaces the built-in RTF, and if it cannot be opened the reply is
    // 404 rather than the built-in text.
    if (!m_data.config.readmeFile.empty()) {
        std::ifstream in(m_data.config.readmeFile, std::ios::binary);
        if (!in)
            return HttpReply::notFound();
        std::ostringstream content;
        content << in.rdbuf();
        body = content.str();
    }
    return HttpReply{200, std::move(body), "application/rtf"};
}

HttpReply PlanHttpServer::checkVersion()
{
    // Each field line carries its value between the first and the second full-width colon.
    const VersionInfo& version = m_data.config.version;
    // For example, a server version of 1.0 gives the line 版本号：1.0：, and the download lines follow
    // as given, each ended by CRLF.
    std::string text = "版本号：" + version.serverVersion + "：\r\n";
    text += "欢迎词：" + version.welcome + "：\r\n";
    text += "更新地址：" + version.updateAddress + "：\r\n";
    text += "更新说明：" + version.updateNotes + "：\r\n";
    for (const auto& line : version.downloadLines)
        text += line + "\r\n";
    return Text(std::move(text));
}

HttpReply PlanHttpServer::planNames(const HttpRequest& request)
{
    const LocalTime now = m_data.clock.now();
    const std::int64_t latest = m_data.draws.latestPublished(now).index;
    const int page = PageField(request.query);
    PlanCatalogue& own = m_data.ownPlans;

    // jhclass=1 lists the complimentary source: every plan with its /hyg/ page path, paged by
    // ListPage, and nothing past kGiftSourcePages.
    if (FieldOf(request.query, "jhclass") == "1") {
        if (page > kGiftSourcePages)
            return Text("");
        std::vector<std::string> entries;
        for (const Plan& plan : m_data.giftPlans.plans())
            entries.push_back(plan.name + "|" + GiftPagePath(plan.id));
        return Text(ListPage(entries, page));
    }

    const std::string orders = FieldOf(request.query, "orders");
    // orders=0 lists plan names in catalogue order and orders=1 in rank order at the newest draw;
    // both give nothing past kOwnSourcePages.
    if (orders == "0" || orders == "1") {
        if (page > kOwnSourcePages)
            return Text("");
        std::vector<std::string> entries;
        if (orders == "0") {
            for (const Plan& plan : own.plans())
                entries.push_back(plan.name);
        } else {
            std::vector<int> all;
            for (const Plan& plan : own.plans())
                all.push_back(plan.id);
            // Only the pages the client can reach are scored.
            for (const int id : own.ranked(all, latest, latest)) {
                // Entries stop at kEntriesPerPage * kOwnSourcePages, the most the reachable pages
                // can show.
                if (entries.size() >= static_cast<std::size_t>(kEntriesPerPage * kOwnSourcePages))
                    break;
                entries.push_back(RankedName(own.plans()[static_cast<std::size_t>(id)],
                                             own.record(id, latest)->scoreAt(latest)));
            }
        }
        return Text(ListPage(entries, page));
    }
    if (orders == "2") {
        // The play box is a drop-down list, not the grid: every play is listed.
        std::string text;
        for (const auto& name : PlayNames(own))
            text += (text.empty() ? "" : ",") + name;
        return Text(std::move(text));
    }
    if (orders == "3") {
        // wf must be a full play name with the five "_" fields that Play::name builds. Only page 1
        // is answered, holding every plan of that play ranked, each with its page path.
        const auto play = own.findPlay(FieldOf(request.query, "wf"));
        if (!play || page > 1)
            return Text("");
        std::vector<std::string> entries;
        for (const int id : own.ranked(own.plansOfPlay(*play), latest, latest)) {
            const Plan& plan = own.plans()[static_cast<std::size_t>(id)];
            entries.push_back(RankedName(plan, own.record(id, latest)->scoreAt(latest)) + "|" +
                              PlanPagePath(id));
        }
        return Text(ListPage(entries, 1));
    }
    return Text("");
}

HttpReply PlanHttpServer::contentAddress(const HttpRequest& request)
{
    const auto plan = m_data.ownPlans.findPlan(FieldOf(request.query, "jhname"));
    if (!plan)
        return HttpReply{404, "计划不存在", "text/html; charset=utf-8"};
    // The request's own Host keeps the link reachable at the address the client used; without one,
    // the address set by setOwnAddress is used.
    std::string host = request.host;
    if (host.empty()) {
        std::lock_guard lock(m_addressMutex);
        host = m_ownAddress;
    }
    return Text("http://" + host + PlanPagePath(*plan));
}

HttpReply PlanHttpServer::planPage(const HttpRequest& request)
{
    const auto id = IdInPath(request.path, kPlanPagePrefix, kPlanPageSuffix);
    PlanCatalogue& own = m_data.ownPlans;
    if (!id || *id < 0 || *id >= static_cast<int>(own.plans().size()))
        return HttpReply::notFound();
    const LocalTime now = m_data.clock.now();
    // While ServiceData reports a recompute at this time, plan pages answer 404.
    if (m_data.recomputing(now))
        return HttpReply::notFound();
    const Plan& plan = own.plans()[static_cast<std::size_t>(*id)];
    const auto record = own.record(*id, m_data.draws.latestPublished(now).index);
    const PlanText text = MakePlanText(plan, own.playOf(plan), *record, m_data.draws);
    return Text(PlanPageHtml(text, plan.name));
}

HttpReply PlanHttpServer::rankChart(const HttpRequest& request)
{
    const auto& q = request.query;
    // Builds a name in Play::name's layout: wanfa=二星, weishu=后二, qishu=3 and shuliang=1 give
    // 二星_后二_K_3期_1, with K the jihuaclass value. The 期 after qishu is added here.
    const std::string playName = FieldOf(q, "wanfa") + "_" + FieldOf(q, "weishu") + "_" +
                                 FieldOf(q, "jihuaclass") + "_" + FieldOf(q, "qishu") + "期_" +
                                 FieldOf(q, "shuliang");
    PlanCatalogue& own = m_data.ownPlans;
    const auto play = own.findPlay(playName);
    if (!play)
        return Text("");
    const std::string countText = FieldOf(q, "tongjicount");
    // A count that is missing, not all digits or over three digits falls back to 20; the result is
    // then held between 1 and kDrawsPerDay.
    int count =
        countText.empty() || countText.size() > 3 || !IsDigitText(countText) ? 20 : std::stoi(countText);
    count = std::clamp(count, 1, kDrawsPerDay);

    const std::int64_t latest = m_data.draws.latestPublished(m_data.clock.now()).index;
    const std::vector<int> plans = own.plansOfPlay(*play);
    // ranks[k][plan] = rank of the plan k periods before the newest draw.
    std::vector<std::map<int, int>> ranks(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        // Column k ranks the plans by their score at latest - k, using records built up to latest,
        // so it shows the ranking as it stood k draws ago.
        const auto order = own.ranked(plans, latest - k, latest);
        for (std::size_t r = 0; r < order.size(); ++r)
            ranks[static_cast<std::size_t>(k)][order[r]] = static_cast<int>(r) + 1;
    }
    std::string text;
    // Rows follow the current ranking, each written as name:rank0,rank1,... with 1 the best, and
    // ended by CRLF.
    for (const int id : own.ranked(plans, latest, latest)) {
        text += own.plans()[static_cast<std::size_t>(id)].name + ":";
        for (int k = 0; k < count; ++k)
            text += (k > 0 ? "," : "") + std::to_string(ranks[static_cast<std::size_t>(k)][id]);
        text += "\r\n";
    }
    return Text(std::move(text));
}

HttpReply PlanHttpServer::latestDraw()
{
    const Draw draw = m_data.draws.latestPublished(m_data.clock.now());
    // Answers period|number|date for the newest draw published by now.
    return Text(draw.period + "|" + draw.number + "|" + FormatDate(draw.day));
}

HttpReply PlanHttpServer::registerUser(const HttpRequest& request)
{
    const auto& form = request.form;
    const std::string name = FieldOf(form, "username");
    const std::string password = FieldOf(form, "password1");
    // Checks run in order: the client code when one is configured, then the characters of name and
    // password, an empty password, a matching second password, and only then the store.
    if (!m_data.config.clientCode.empty() && FieldOf(form, "code") != m_data.config.clientCode)
        return Text("客户端校验失败，请使用最新版本注册。");
    if (!AccountStore::IsAcceptableName(name) ||
        (!password.empty() && !AccountStore::IsAcceptablePassword(password)))
        return Text("用户名或密码含有非法字符！");
    if (password.empty())
        return Text("密码不能为空！");
    if (password != FieldOf(form, "password2"))
        return Text("两次输入的密码不一致！");
    switch (m_data.accounts.registerAccount(name, password)) {
    case AccountStore::Registration::Created:
        return Text("恭喜您注册成功！请返回登录。");
    case AccountStore::Registration::NameTaken:
        return Text("用户名已经存在，请换一个用户名。");
    // A refusal by the store gets the same reply as illegal characters.
    case AccountStore::Registration::Refused:
        break;
    }
    return Text("用户名或密码含有非法字符！");
}

HttpReply PlanHttpServer::editPassword(const HttpRequest& request)
{
    const auto& form = request.form;
    // The old password comes from the password field and the new one from password1; the store
    // decides among the four outcomes.
    switch (m_data.accounts.changePassword(FieldOf(form, "username"), FieldOf(form, "password"),
                                           FieldOf(form, "password1"))) {
    case AccountStore::PasswordChange::Changed:
        return Text("密码修改成功！");
    case AccountStore::PasswordChange::NoSuchUser:
        return Text("用户名不存在！");
    case AccountStore::PasswordChange::WrongPassword:
        return Text("旧密码不正确！");
    // A refused new password falls through to the illegal-characters reply.
    case AccountStore::PasswordChange::Refused:
        break;
    }
    return Text("新密码含有非法字符，修改失败！");
}

} // namespace qinglan::planserver
