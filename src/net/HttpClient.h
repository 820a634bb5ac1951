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
    bool cut = false; // only the start of the body was asked for (getStart), and the reply went on

    QString text() const { return QString::fromUtf8(body); }
};

// Why a request failed, as a list of failures names it: an error status of the server shortly as
// "服务器回复 404"; anything else — a reply over the size cap, a redirect refused, a timeout, even
// under a status of success — in the client's own words, which name the limit or the address.
QString FailureReason(const NetReply& reply);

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
// call that started the request. Every request has a total deadline (a server that trickles a
// byte at a time cannot keep it open) and a reply size cap (a bigger reply is a failure, never a
// growing buffer). Redirects are followed only within the address asked for (same scheme, host
// and port) and only a few times: a server cannot hand the request, and what is shown from its
// reply, to another host.
class HttpClient : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultTimeoutMs = 30000;
    static constexpr int kMinTimeoutMs = 1000;
    static constexpr int kMaxTimeoutMs = 300000;
    static constexpr qint64 kDefaultMaxReplyBytes = 8 * 1024 * 1024;
    static constexpr qint64 kMinReplyBytes = 64 * 1024;
    static constexpr int kMaxRedirects = 3;
    // The most characters of an address (or of Qt's text quoting one) that an error message quotes.
    static constexpr std::size_t kShownAddressChars = 200;
    // A configured timeout in the range the client accepts: none or a negative one is the default.
    static int ClampTimeoutMs(int timeoutMs);
    static qint64 ClampMaxReplyBytes(qint64 bytes);

    explicit HttpClient(int timeoutMs, QObject* parent = nullptr);
    HttpClient(int timeoutMs, qint64 maxReplyBytes, QObject* parent = nullptr);

    void get(const QUrl& url, const Headers& headers, ReplyHandler done, RequestChannel* channel = nullptr,
             ProgressHandler progress = {});
    void post(const QUrl& url, const Headers& headers, const QByteArray& body, ReplyHandler done,
              RequestChannel* channel = nullptr);
    // A GET that keeps only the first startBytes of the body (at most the size cap): a longer reply
    // is ended there and is a success with cut set, for a file whose start is worth showing.
    void getStart(const QUrl& url, const Headers& headers, qint64 startBytes, ReplyHandler done,
                  ProgressHandler progress = {});

    void setTimeoutMs(int timeoutMs) { m_timeoutMs = ClampTimeoutMs(timeoutMs); }
    int timeoutMs() const { return m_timeoutMs; }
    // Tests may set a small cap; the settings are clamped to at least kMinReplyBytes.
    void setMaxReplyBytes(qint64 bytes) { m_maxReplyBytes = bytes; }
    qint64 maxReplyBytes() const { return m_maxReplyBytes; }

private:
    QNetworkRequest makeRequest(const QUrl& url, const Headers& headers) const;
    // startBytes 0: a reply over the cap is a failure; else the reply is cut after startBytes.
    void watch(QNetworkReply* reply, ReplyHandler done, RequestChannel* channel, ProgressHandler progress,
               qint64 startBytes = 0);

    QNetworkAccessManager m_manager;
    int m_timeoutMs;
    qint64 m_maxReplyBytes = kDefaultMaxReplyBytes;
};

} // namespace qinglan::net
