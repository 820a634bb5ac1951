/*
 * Runs GET and POST requests through one QNetworkAccessManager and reports each as one NetReply to
 * a callback. makeRequest gives every request the same timeout, redirect rules and headers; watch
 * then adds a whole-request deadline, a byte cap checked as data arrives, and a finished handler
 * that builds the result. A RequestChannel holds the latest reply of one kind, and replacing it
 * marks the previous reply abandoned so its callback is skipped.
 */
#include "HttpClient.h"

#include "text/TextUtil.h"

#include <QNetworkReply>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace qinglan::net {

void RequestChannel::replace(QNetworkReply* reply)
{
    abort();
    m_current = reply;
}

void RequestChannel::abort()
{
    // m_current is cleared before abort() so the channel already counts as idle while the old
    // reply shuts down; the abandoned mark makes the finished handler in watch skip done.
    if (m_current) {
        QNetworkReply* old = m_current;
        m_current = nullptr;
        old->setProperty("qinglanAbandoned", true);
        old->abort();
    }
}

bool RequestChannel::busy() const
{
    return m_current && m_current->isRunning();
}

int HttpClient::ClampTimeoutMs(int timeoutMs)
{
    // Zero or negative means the default; any other value is pulled into the allowed range.
    if (timeoutMs <= 0)
        return kDefaultTimeoutMs;
    return std::clamp(timeoutMs, kMinTimeoutMs, kMaxTimeoutMs);
}

QString FailureReason(const NetReply& reply)
{
    // A server status wins over the transport text: 404 gives the status message even when error
    // is set, a nonzero status with no error gives the same form, and status 0 returns the error
    // text.
    if (reply.status >= 400 || (reply.status != 0 && reply.error.isEmpty()))
        return QStringLiteral("服务器回复 %1").arg(reply.status);
    return reply.error;
}

qint64 HttpClient::ClampMaxReplyBytes(qint64 bytes)
{
    if (bytes <= 0)
        return kDefaultMaxReplyBytes;
    // Zero or negative gives the default; small positive values are raised to kMinReplyBytes, with
    // no upper bound.
    return std::max(bytes, kMinReplyBytes);
}

HttpClient::HttpClient(int timeoutMs, QObject* parent) : HttpClient(timeoutMs, kDefaultMaxReplyBytes, parent) {}

HttpClient::HttpClient(int timeoutMs, qint64 maxReplyBytes, QObject* parent)
    : QObject(parent), m_timeoutMs(ClampTimeoutMs(timeoutMs)), m_maxReplyBytes(maxReplyBytes)
{
}

QNetworkRequest HttpClient::makeRequest(const QUrl& url, const Headers& headers) const
{
    QNetworkRequest request(url);
    // The transfer timeout ends a request that stalls; redirects are followed only to the same
    // origin and at most kMaxRedirects times.
    request.setTransferTimeout(m_timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    return request;
}

void HttpClient::get(const QUrl& url, const Headers& headers, ReplyHandler done, RequestChannel* channel,
                     ProgressHandler progress)
{
    watch(m_manager.get(makeRequest(url, headers)), std::move(done), channel, std::move(progress));
}

void HttpClient::getStart(const QUrl& url, const Headers& headers, qint64 startBytes, ReplyHandler done,
                          ProgressHandler progress)
{
    // At least 1, so watch treats this as a request that keeps its start even when startBytes is
    // 0.
    watch(m_manager.get(makeRequest(url, headers)), std::move(done), nullptr, std::move(progress),
          std::max<qint64>(startBytes, 1));
}

void HttpClient::post(const QUrl& url, const Headers& headers, const QByteArray& body, ReplyHandler done,
                      RequestChannel* channel)
{
    QNetworkRequest request = makeRequest(url, headers);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    watch(m_manager.post(request, body), std::move(done), channel, {});
}

namespace {

// Why a reply was ended by us rather than by the server.
enum class EndedBy { Nobody, Deadline, SizeCap, StartKept };
const char* const kEndedBy = "qinglanEndedBy";

void EndReply(QNetworkReply* reply, EndedBy why)
{
    if (!reply->isRunning())
        return;
    // The reason is stored before abort() so the finished handler can tell this end from a server
    // failure.
    reply->setProperty(kEndedBy, static_cast<int>(why));
    reply->abort();
}

// An address or a text as an error message quotes it: a hostile one may be megabytes long.
QString ShownText(const QString& text)
{
    return QString::fromStdString(ElideForDisplay(text.toStdString(), HttpClient::kShownAddressChars));
}

QString ShownUrl(const QUrl& url)
{
    return ShownText(url.toDisplayString());
}

} // namespace

void HttpClient::watch(QNetworkReply* reply, ReplyHandler done, RequestChannel* channel, ProgressHandler progress,
                       qint64 startBytes)
{
    if (channel)
        channel->replace(reply);
    if (progress)
        connect(reply, &QNetworkReply::downloadProgress, this, std::move(progress));

    // The whole request, not only each pause between bytes, has to end within the timeout.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    // The timer is a child of the reply, so it goes away with it.
    connect(deadline, &QTimer::timeout, reply, [reply] { EndReply(reply, EndedBy::Deadline); });
    deadline->start(m_timeoutMs);

    // The body is collected as it arrives, so the cap holds for the decoded bytes whatever the
    // server announced.
    auto body = std::make_shared<QByteArray>();
    const bool keepStart = startBytes > 0;
    // When only the start is wanted, the cap is the smaller of that start and the client's limit.
    const qint64 cap = keepStart ? std::min(startBytes, m_maxReplyBytes) : m_maxReplyBytes;
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, cap, keepStart] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // An announced length above the cap ends a full download before any body arrives; a
        // start-only request ignores it, since only its start is kept.
        if (!keepStart && length.isValid() && length.toLongLong() > cap)
            EndReply(reply, EndedBy::SizeCap);
    });
    connect(reply, &QIODevice::readyRead, reply, [reply, body, cap, keepStart] {
        if (reply->property(kEndedBy).isValid())
            return;
        const qint64 available = reply->bytesAvailable();
        // With cap 1000, 900 collected and 300 available, a start-only request keeps 100 more and
        // stops, while any other drops what it had and stops for size.
        if (body->size() + available > cap) {
            if (keepStart) {
                body->append(reply->read(cap - body->size()));
                EndReply(reply, EndedBy::StartKept);
                return;
            }
            body->clear();
            EndReply(reply, EndedBy::SizeCap);
            return;
        }
        body->append(reply->read(available));
    });

    connect(reply, &QNetworkReply::finished, this, [reply, body, cap, keepStart, done = std::move(done)] {
        reply->deleteLater();
        if (reply->property("qinglanAbandoned").toBool())
            return;
        // A reply without the property reads as 0, which is Nobody.
        const auto endedBy = static_cast<EndedBy>(reply->property(kEndedBy).toInt());
        NetReply result;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        bool overCap = endedBy == EndedBy::SizeCap;
        if (endedBy == EndedBy::Nobody) {
            // Bytes still unread at the end are counted against the cap as well.
            if (body->size() + reply->bytesAvailable() > cap) {
                if (keepStart) {
                    body->append(reply->read(cap - body->size()));
                    result.cut = true;
                    result.body = std::move(*body);
                } else {
                    overCap = true;
                }
            } else {
                result.body = std::move(*body);
                result.body.append(reply->readAll());
            }
        } else if (endedBy == EndedBy::StartKept) {
            result.cut = true;
            result.body = std::move(*body);
        }
        if (overCap) {
            result.error = QStringLiteral("服务器的回复过大（超过 %1 KB）：%2").arg(cap / 1024).arg(ShownUrl(reply->url()));
        } else if (endedBy == EndedBy::StartKept) {
            // Ended by us once the start was in: a success when the server answered with success.
            result.ok = result.status >= 200 && result.status < 300;
            if (!result.ok)
                result.error = QStringLiteral("网络错误：服务器回复 %1：%2").arg(result.status).arg(ShownUrl(reply->url()));
        } else if (endedBy == EndedBy::Deadline || reply->error() == QNetworkReply::OperationCanceledError ||
                   reply->error() == QNetworkReply::TimeoutError) {
            // Cancel errors that reach this branch come from the deadline or another abort; ends
            // for size or for a kept start were handled above.
            result.error = QStringLiteral("连接服务器超时：%1").arg(ShownUrl(reply->url()));
        } else if (reply->error() == QNetworkReply::InsecureRedirectError) {
            // The address quoted is the one first asked for, not the redirect target.
            result.error = QStringLiteral("服务器把请求转到了另一个地址，已拒绝：%1").arg(ShownUrl(reply->request().url()));
        } else if (reply->error() == QNetworkReply::TooManyRedirectsError) {
            result.error = QStringLiteral("服务器转向的次数过多：%1").arg(ShownUrl(reply->request().url()));
        } else if (reply->error() == QNetworkReply::NoError) {
            result.ok = true;
        } else {
            // Qt's text quotes the address.
            result.error = QStringLiteral("网络错误：%1").arg(ShownText(reply->errorString()));
        }
        // done runs once for each reply that was not abandoned.
        done(result);
    });
}

} // namespace qinglan::net
