/*
 * Turns each plan-service action into one HttpClient request: At joins a configured server address
 * with a path whose query values are already escaped, most queries end in a time-based
 * cache-buster, and the headers are browserHeaders, formHeaders or none. Replies go straight to
 * the caller's handler, and nothing here parses them. A request that must replace an older one
 * rides a RequestChannel: the login and the plan lists share m_sharedChannel, plan contents use
 * m_contentChannel, and the rest take the caller's channel or none. PlanSource picks the server of
 * a list, with Ranked2 going to the second plan server.
 */
#include "PlanServiceClient.h"

#include "draws/HistoryDownload.h"
#include "plans/NoticeText.h"
#include "text/PercentEncode.h"

#include <QDateTime>

namespace qinglan::net {
namespace {

// The User-Agent of browserHeaders and formHeaders, sent as it stands.
const QByteArray kUserAgent = QByteArrayLiteral(
    "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; Trident/4.0; .NET CLR 2.0.50727; .NET CLR 3.0.4506.2152; "
    ".NET4.0C; .NET4.0E)");
const QByteArray kFormAccept = QByteArrayLiteral(
    "image/gif, image/jpeg, image/pjpeg, image/pjpeg, application/vnd.ms-excel, application/vnd.ms-powerpoint, "
    "application/msword, application/x-ms-application, application/x-ms-xbap, application/vnd.ms-xpsdocument, "
    "application/xaml+xml, */*");

// The trend page is asked for as the embedded browser component would.
const QByteArray kEmbeddedUserAgent = QByteArrayLiteral(
    "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; Trident/4.0; .NET CLR 2.0.50727; WebBrowser Control)");

// The form bodies of registration, password change and login; QString fields reach it through
// toStdString, that is as UTF-8.
QByteArray FormBody(const std::vector<FormField>& fields)
{
    return QByteArray::fromStdString(FormUrlEncode(fields));
}

// Every value of a query goes through the one encoder.
QString Enc(const QString& value)
{
    // The QString reaches the encoder as UTF-8 through toStdString; QueryValue below encodes the
    // same way.
    return QString::fromStdString(PercentEncodeUtf8(value.toStdString()));
}

QString Enc(int value)
{
    // A number is digits and at most a minus sign, which the encoder keeps, so page 12 is sent as
    // "12".
    return Enc(QString::number(value));
}

QString Stamp(const QDateTime& now)
{
    // Fourteen digits from year to second of the caller's clock, so two calls within the same
    // second give the same value, unlike TickCacheBuster.
    return now.toString(QStringLiteral("yyyyMMddHHmmss"));
}

// The list path of an own source: the plan server keeps its pages under /qinglanpc.
QString NamesPath(PlanSource source)
{
    // Ranked2 is the only source answered at the root, and serverOf sends it to the second plan
    // server.
    return source == PlanSource::Ranked2 ? QStringLiteral("/getjihuaname.asp") : QStringLiteral("/qinglanpc/getjihuaname.asp");
}

} // namespace

// m_http is built from m_config after the move, which works because m_config is declared before
// m_http; with the members in the other order the client would read an unbuilt config.
PlanServiceClient::PlanServiceClient(PlanServiceConfig config, QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_http(m_config.timeoutMs, m_config.maxReplyBytes, this)
{
}

QString PlanServiceClient::TickCacheBuster()
{
    // One counter for the whole process that only grows: with last at 1000 and a clock reading of
    // 1000 it yields 1001, and a clock that steps back still yields last + 1.
    static qint64 last = 0;
    // Two requests in the same millisecond still differ.
    last = std::max(last + 1, QDateTime::currentMSecsSinceEpoch());
    return QString::number(last);
}

QUrl PlanServiceClient::At(const QUrl& server, const QString& pathAndQuery)
{
    // Trailing slashes are stripped so that a server ending in '/' plus a path starting with '/'
    // gives one slash between them; an empty server leaves only the path, which is a relative URL.
    QString base = server.toString();
    while (base.endsWith('/'))
        base.chop(1);
    // TolerantMode keeps the %-escapes already put in by Enc and QueryValue as they are.
    return QUrl(base + pathAndQuery, QUrl::TolerantMode);
}

// Accept-Encoding is left to Qt, which only decompresses what it asked for itself.
Headers PlanServiceClient::browserHeaders() const
{
    // fetchTrendPage replaces entry 2 by index, so User-Agent has to stay the third header here.
    return {{"Accept", "*/*"}, {"Accept-Language", "zh-cn"}, {"User-Agent", kUserAgent}, {"Connection", "Keep-Alive"}};
}

Headers PlanServiceClient::formHeaders(const QUrl& referer) const
{
    // The referer is sent in its encoded form, as each form's page address.
    return {{"Accept", kFormAccept},       {"Referer", referer.toEncoded()}, {"Accept-Language", "zh-cn"},
            {"User-Agent", kUserAgent},    {"Connection", "Keep-Alive"},     {"Cache-Control", "no-cache"}};
}

// Unlike the other plan-server pages, no headers are sent; the cast comes before the + 1, so the
// sum is formed in qint64.
void PlanServiceClient::downloadReadme(ProgressHandler progress, ReplyHandler done)
{
    // One byte past the notice's bound, so that the saved file tells whether it went on.
    m_http.getStart(At(m_config.planServer, "/QingLanPC/Readme.rtf?t=" + TickCacheBuster()), {},
                    static_cast<qint64>(kNoticeMaxBytes) + 1, std::move(done), std::move(progress));
}

void PlanServiceClient::checkVersion(ReplyHandler done)
{
    // The cache-buster makes every check a new URL, so a cache on the way cannot answer with an
    // older reply.
    m_http.get(At(m_config.planServer, "/QingLanPC/CheckVer.asp?t=" + TickCacheBuster()), browserHeaders(),
               std::move(done));
}

void PlanServiceClient::fetchLatestDraw(ReplyHandler done)
{
    m_http.get(At(m_config.planServer, "/getjianghao.asp?t=" + TickCacheBuster()), browserHeaders(), std::move(done));
}

void PlanServiceClient::fetchTrendPage(ReplyHandler done)
{
    Headers headers = browserHeaders();
    // Entry 2 of browserHeaders is User-Agent. The trend page's query is fixed, with no
    // cache-buster.
    headers[2].second = kEmbeddedUserAgent;
    m_http.get(At(m_config.resultsSite, QStringLiteral("/cqssc/zuxuan-3xing.html?periodNumber=100")), headers,
               std::move(done));
}

void PlanServiceClient::fetchAwardPage(Date day, ReplyHandler done, RequestChannel* channel)
{
    // AwardPagePath gives the path of the day. Without a channel the request cannot be abandoned,
    // and its handler runs once.
    m_http.get(At(m_config.resultsSite, QString::fromStdString(AwardPagePath(day))), {}, std::move(done), channel);
}

void PlanServiceClient::fetchWelcome(ReplyHandler done)
{
    m_http.get(At(m_config.planServer, "/QingLanPC/Welcome.asp?t=" + TickCacheBuster()), browserHeaders(),
               std::move(done));
}

QString PlanServiceClient::QueryValue(const QString& text)
{
    // The same encoding as Enc, offered to callers outside this file.
    return QString::fromStdString(PercentEncodeUtf8(text.toStdString()));
}

void PlanServiceClient::fetchSchemePlans(const QString& play, const QString& positions, ReplyHandler done)
{
    // wf and ws carry the play class and the position group as UTF-8 escapes.
    m_http.get(At(m_config.secondPlanServer, "/getcustom.asp?wf=" + QueryValue(play) + "&ws=" + QueryValue(positions) +
                                                 "&t=" + TickCacheBuster()),
               {}, std::move(done));
}

void PlanServiceClient::fetchSchemeProposals(const QString& message, ReplyHandler done)
{
    m_http.get(At(m_config.secondPlanServer,
                  "/getcustomcontent.asp?msg=" + QueryValue(message) + "&t=" + TickCacheBuster()),
               {}, std::move(done));
}

void PlanServiceClient::login(const QString& account, const QString& password, const QDateTime& now,
                              ReplyHandler done)
{
    // The login's t is the caller's clock to the second rather than TickCacheBuster. It rides the
    // shared channel, so a list request started after it aborts the login, and the login's handler
    // is then never called.
    const QUrl url = At(m_config.planServer, "/qinglanpc/login.asp?t=" + now.toString(QStringLiteral("yyyyMMddHHmmss")));
    // The account and the password travel in the form body, never in the URL; the post has no
    // extra headers.
    m_http.post(url, {}, FormBody({{"username", account.toStdString()}, {"password", password.toStdString()}}),
                std::move(done), &m_sharedChannel);
}

void PlanServiceClient::registerAccount(const QString& account, const QString& password, const QString& repeated,
                                        ReplyHandler done)
{
    // Both password entries are sent as typed, and nothing here compares them; the client code
    // comes from the config.
    const QByteArray body = FormBody({{"seltype", "reg"},
                                      {"username", account.toStdString()},
                                      {"password1", password.toStdString()},
                                      {"password2", repeated.toStdString()},
                                      {"code", m_config.clientCode.toStdString()},
                                      {"regtype", "pc"}});
    // The referer is the configured web registration page.
    m_http.post(At(m_config.planServer, QStringLiteral("/QingLanPC/RegUser_PC.asp")),
                formHeaders(m_config.webRegistrationPage), body, std::move(done));
}

void PlanServiceClient::changePassword(const QString& account, const QString& oldPassword, const QString& newPassword,
                                       ReplyHandler done)
{
    // seltype is "reg" here too; the new password is sent once, as password1.
    const QByteArray body = FormBody({{"seltype", "reg"},
                                      {"username", account.toStdString()},
                                      {"password", oldPassword.toStdString()},
                                      {"password1", newPassword.toStdString()}});
    // The referer is the plan server's own RegUser.asp page.
    m_http.post(At(m_config.planServer, QStringLiteral("/QingLanPC/EditPassword.asp")),
                formHeaders(At(m_config.planServer, QStringLiteral("/qinglanjihua/RegUser.asp"))), body,
                std::move(done));
}

const QUrl& PlanServiceClient::serverOf(PlanSource source) const
{
    // Only Ranked2 is served by the second plan server; every other source, Gift included, is
    // served by the plan server.
    return source == PlanSource::Ranked2 ? m_config.secondPlanServer : m_config.planServer;
}

void PlanServiceClient::fetchPlanList(PlanSource source, int page, const QString& account, ReplyHandler done)
{
    QString query;
    // The complimentary list is asked for per account with jhclass=1; every other source asks for
    // the public list, orders=0.
    if (source == PlanSource::Gift)
        query = "?username=" + Enc(account) + "&jhclass=1&page=" + Enc(page) + "&t=" + Enc(TickCacheBuster());
    else
        query = "?jhclass=0&orders=0&page=" + Enc(page) + "&t=" + Enc(TickCacheBuster());
    // The same names page serves the list, the ranking, the play list and the play ranking, told
    // apart by orders 0 to 3.
    m_http.get(At(serverOf(source), NamesPath(source) + query), browserHeaders(), std::move(done), &m_sharedChannel);
}

void PlanServiceClient::fetchPlanRanking(PlanSource source, int page, const QDateTime& now, ReplyHandler done)
{
    // The ranking's t is the caller's time to the second, so two ranking requests within one
    // second share a URL.
    const QString query = "?jhclass=0&orders=1&page=" + Enc(page) + "&t=" + Enc(Stamp(now));
    m_http.get(At(serverOf(source), NamesPath(source) + query), browserHeaders(), std::move(done), &m_sharedChannel);
}

void PlanServiceClient::fetchPlayList(PlanSource source, const QString& account, ReplyHandler done)
{
    const QString query = "?username=" + Enc(account) + "&jhclass=0&orders=2&t=" + Enc(TickCacheBuster());
    // Without a channel, a play-list request is never abandoned by a newer one.
    m_http.get(At(serverOf(source), NamesPath(source) + query), browserHeaders(), std::move(done));
}

void PlanServiceClient::fetchPlayRanking(PlanSource source, const QString& account, const QString& playName,
                                         ReplyHandler done, RequestChannel* channel)
{
    const QString query = "?username=" + Enc(account) + "&jhclass=0&orders=3&page=1&wf=" + Enc(playName) +
                          "&t=" + Enc(TickCacheBuster());
    // On the caller's channel, so the play ranking can be abandoned apart from the shared lists.
    m_http.get(At(serverOf(source), NamesPath(source) + query), browserHeaders(), std::move(done), channel);
}

void PlanServiceClient::fetchOwnPlanPage(const QString& path, ReplyHandler done)
{
    // path must name the page without a query of its own, because the query is started here with
    // '?'.
    m_http.get(At(m_config.planServer, path + "?tt=pc&t=" + Enc(TickCacheBuster())), browserHeaders(),
               std::move(done), &m_contentChannel);
}

void PlanServiceClient::fetchContentAddress(const QString& account, const QString& planName, ReplyHandler done)
{
    // getclass=0 and tt=pc are fixed; the reply gives the address that fetchPlanPageAt then asks
    // for.
    const QString query = "/QingLanPC/GetContent.asp?username=" + Enc(account) + "&tt=pc&getclass=0&jhname=" +
                          Enc(planName) + "&t=" + Enc(TickCacheBuster());
    m_http.get(At(m_config.planServer, query), browserHeaders(), std::move(done), &m_contentChannel);
}

void PlanServiceClient::fetchPlanPageAt(const QUrl& address, ReplyHandler done)
{
    // The address is used whole rather than joined to a configured server, and like the path of
    // fetchOwnPlanPage it must come without a query.
    m_http.get(QUrl(address.toString() + "?tt=pc&t=" + Enc(TickCacheBuster()), QUrl::TolerantMode), browserHeaders(),
               std::move(done), &m_contentChannel);
}

void PlanServiceClient::fetchSecondPlan(const QString& account, ListMode mode, const QString& planName,
                                        const QString& playName, ReplyHandler done)
{
    QString query;
    // Play-ranking mode asks the lowercase getcontent.asp with the fixed class 3 and the play name
    // as wf; every other mode sends its enum's integer value as QingLanClass.
    if (mode == ListMode::PlayRanking)
        query = "/getcontent.asp?username=" + Enc(account) + "&QingLanClass=3&jhname=" + Enc(planName) + "&wf=" +
                Enc(playName) + "&tt=pc" + "&t=" + Enc(TickCacheBuster());
    else
        query = "/GetContent.asp?username=" + Enc(account) + "&tt=pc&QingLanClass=" + Enc(static_cast<int>(mode)) +
                "&jhname=" + Enc(planName) + "&t=" + Enc(TickCacheBuster());
    m_http.get(At(m_config.secondPlanServer, query), browserHeaders(), std::move(done), &m_contentChannel);
}

void PlanServiceClient::fetchGiftPlan(int line, const QString& path, const QString& account, ReplyHandler done)
{
    // A line outside lineServers gives an empty server, so At yields a URL of the path alone, with
    // no host.
    const QUrl server = line >= 0 && line < m_config.lineServers.size() ? m_config.lineServers[line] : QUrl();
    m_http.get(At(server, path + "?username=" + Enc(account) + "&t=" + Enc(TickCacheBuster())), browserHeaders(),
               std::move(done), &m_contentChannel);
}

void PlanServiceClient::fetchRankChart(int periods, const QString& playClass, const QString& places,
                                       const QString& kind, const QString& periodCount, const QString& quantity,
                                       ReplyHandler done, RequestChannel* channel)
{
    // periods is the only integer; the other values arrive as text and are escaped as they are.
    const QString query = "/qinglanpc/kline.asp?tongjicount=" + Enc(periods) + "&wanfa=" + Enc(playClass) +
                          "&weishu=" + Enc(places) + "&jihuaclass=" + Enc(kind) + "&qishu=" + Enc(periodCount) +
                          "&shuliang=" + Enc(quantity) + "&t=" + Enc(TickCacheBuster());
    m_http.get(At(m_config.planServer, query), browserHeaders(), std::move(done), channel);
}

} // namespace qinglan::net
