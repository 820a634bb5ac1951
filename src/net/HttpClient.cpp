#include "HttpClient.h"

#include <QNetworkReply>

namespace qinglan::net {

void RequestChannel::replace(QNetworkReply* reply)
{
    abort();
    m_current = reply;
}

void RequestChannel::abort()
{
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

HttpClient::HttpClient(int timeoutMs, QObject* parent) : QObject(parent), m_timeoutMs(timeoutMs) {}

QNetworkRequest HttpClient::makeRequest(const QUrl& url, const Headers& headers) const
{
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    return request;
}

void HttpClient::get(const QUrl& url, const Headers& headers, ReplyHandler done, RequestChannel* channel,
                     ProgressHandler progress)
{
    watch(m_manager.get(makeRequest(url, headers)), std::move(done), channel, std::move(progress));
}

void HttpClient::post(const QUrl& url, const Headers& headers, const QByteArray& body, ReplyHandler done,
                      RequestChannel* channel)
{
    QNetworkRequest request = makeRequest(url, headers);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    watch(m_manager.post(request, body), std::move(done), channel, {});
}

void HttpClient::watch(QNetworkReply* reply, ReplyHandler done, RequestChannel* channel, ProgressHandler progress)
{
    if (channel)
        channel->replace(reply);
    if (progress)
        connect(reply, &QNetworkReply::downloadProgress, this, std::move(progress));
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        reply->deleteLater();
        if (reply->property("qinglanAbandoned").toBool())
            return;
        NetReply result;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        if (reply->error() == QNetworkReply::NoError) {
            result.ok = true;
        } else if (reply->error() == QNetworkReply::OperationCanceledError ||
                   reply->error() == QNetworkReply::TimeoutError) {
            result.error = QStringLiteral("连接服务器超时：%1").arg(reply->url().toDisplayString());
        } else {
            result.error = QStringLiteral("网络错误：%1").arg(reply->errorString());
        }
        done(result);
    });
}

} // namespace qinglan::net
