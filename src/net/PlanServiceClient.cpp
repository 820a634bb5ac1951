#include "PlanServiceClient.h"

#include "draws/HistoryDownload.h"
#include "text/PercentEncode.h"

#include <QDateTime>

namespace qinglan::net {
namespace {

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

QByteArray FormBody(const std::vector<FormField>& fields)
{
    return QByteArray::fromStdString(FormUrlEncode(fields));
}

} // namespace

PlanServiceClient::PlanServiceClient(PlanServiceConfig config, QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_http(m_config.timeoutMs, this)
{
}

QString PlanServiceClient::TickCacheBuster()
{
    static qint64 last = 0;
    // Two requests in the same millisecond still differ.
    last = std::max(last + 1, QDateTime::currentMSecsSinceEpoch());
    return QString::number(last);
}

QUrl PlanServiceClient::At(const QUrl& server, const QString& pathAndQuery)
{
    QString base = server.toString();
    while (base.endsWith('/'))
        base.chop(1);
    return QUrl(base + pathAndQuery, QUrl::TolerantMode);
}

// Accept-Encoding is left to Qt, which only decompresses what it asked for itself.
Headers PlanServiceClient::browserHeaders() const
{
    return {{"Accept", "*/*"}, {"Accept-Language", "zh-cn"}, {"User-Agent", kUserAgent}, {"Connection", "Keep-Alive"}};
}

Headers PlanServiceClient::formHeaders(const QUrl& referer) const
{
    return {{"Accept", kFormAccept},       {"Referer", referer.toEncoded()}, {"Accept-Language", "zh-cn"},
            {"User-Agent", kUserAgent},    {"Connection", "Keep-Alive"},     {"Cache-Control", "no-cache"}};
}

void PlanServiceClient::downloadReadme(ProgressHandler progress, ReplyHandler done)
{
    m_http.get(At(m_config.planServer, "/QingLanPC/Readme.rtf?t=" + TickCacheBuster()), {}, std::move(done), nullptr,
               std::move(progress));
}

void PlanServiceClient::checkVersion(ReplyHandler done)
{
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
    headers[2].second = kEmbeddedUserAgent;
    m_http.get(At(m_config.resultsSite, QStringLiteral("/cqssc/zuxuan-3xing.html?periodNumber=100")), headers,
               std::move(done));
}

void PlanServiceClient::fetchAwardPage(Date day, ReplyHandler done, RequestChannel* channel)
{
    m_http.get(At(m_config.resultsSite, QString::fromStdString(AwardPagePath(day))), {}, std::move(done), channel);
}

void PlanServiceClient::fetchWelcome(ReplyHandler done)
{
    m_http.get(At(m_config.planServer, "/QingLanPC/Welcome.asp?t=" + TickCacheBuster()), browserHeaders(),
               std::move(done));
}

void PlanServiceClient::login(const QString& account, const QString& password, const QDateTime& now,
                              ReplyHandler done)
{
    const QUrl url = At(m_config.planServer, "/qinglanpc/login.asp?t=" + now.toString(QStringLiteral("yyyyMMddHHmmss")));
    m_http.post(url, {}, FormBody({{"username", account.toStdString()}, {"password", password.toStdString()}}),
                std::move(done), &m_sharedChannel);
}

void PlanServiceClient::registerAccount(const QString& account, const QString& password, const QString& repeated,
                                        ReplyHandler done)
{
    const QByteArray body = FormBody({{"seltype", "reg"},
                                      {"username", account.toStdString()},
                                      {"password1", password.toStdString()},
                                      {"password2", repeated.toStdString()},
                                      {"code", m_config.clientCode.toStdString()},
                                      {"regtype", "pc"}});
    m_http.post(At(m_config.planServer, QStringLiteral("/QingLanPC/RegUser_PC.asp")),
                formHeaders(m_config.webRegistrationPage), body, std::move(done));
}

void PlanServiceClient::changePassword(const QString& account, const QString& oldPassword, const QString& newPassword,
                                       ReplyHandler done)
{
    const QByteArray body = FormBody({{"seltype", "reg"},
                                      {"username", account.toStdString()},
                                      {"password", oldPassword.toStdString()},
                                      {"password1", newPassword.toStdString()}});
    m_http.post(At(m_config.planServer, QStringLiteral("/QingLanPC/EditPassword.asp")),
                formHeaders(At(m_config.planServer, QStringLiteral("/qinglanjihua/RegUser.asp"))), body,
                std::move(done));
}

} // namespace qinglan::net
