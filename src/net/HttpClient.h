#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkReply;

namespace qinglan::net {

// A finished request: the body when it succeeded, a readable error when it did not.
struct NetReply
{
    bool ok = false;
    int status = 0;
    QString error;
    QByteArray body;
    QString text() const { return QString::fromUtf8(body); }
};

using ReplyHandler = std::function<void(const NetReply&)>;
using ProgressHandler = std::function<void(qint64 received, qint64 total)>;
using Headers = QList<QPair<QByteArray, QByteArray>>;

// A channel holds at most one request: starting a newer one aborts the older, whose handler is
// then never called (its caller has moved on).
class RequestChannel
{
public:
    void replace(QNetworkReply* reply);
    void abort();
    bool busy() const;

private:
    QPointer<QNetworkReply> m_current;
};

// Asynchronous HTTP with a timeout: every handler runs once, on the event loop, never inside the
// call that started the request.
class HttpClient : public QObject
{
    Q_OBJECT

public:
    explicit HttpClient(int timeoutMs, QObject* parent = nullptr);

    void get(const QUrl& url, const Headers& headers, ReplyHandler done, RequestChannel* channel = nullptr,
             ProgressHandler progress = {});
    void post(const QUrl& url, const Headers& headers, const QByteArray& body, ReplyHandler done,
              RequestChannel* channel = nullptr);

    void setTimeoutMs(int timeoutMs) { m_timeoutMs = timeoutMs; }

private:
    QNetworkRequest makeRequest(const QUrl& url, const Headers& headers) const;
    void watch(QNetworkReply* reply, ReplyHandler done, RequestChannel* channel, ProgressHandler progress);

    QNetworkAccessManager m_manager;
    int m_timeoutMs;
};

} // namespace qinglan::net
