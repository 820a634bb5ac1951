/*
 * Exercises HttpClient and its callers against loopback servers: a listener that never answers, a
 * port left closed, HostileServer, and RedirectServer, which answers every request with the same
 * redirect or page. Each request's callback sets a flag that the test waits on with QTRY, because
 * replies arrive only through the event loop. The checks cover the whole-request deadline,
 * channels that drop an older request, where redirects may lead, size caps, timeout clamping,
 * address joining in PlanServiceClient, and PresenceChannel not retrying without a first
 * connection.
 */
#include "HostileServer.h"
#include "HttpClient.h"
#include "PlanServiceClient.h"
#include "PresenceChannel.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <map>

using namespace qinglan::net;

namespace {

// A loopback HTTP server that answers every request alike: a redirect to `location`, or, with no
// location, a page naming the server. It counts the requests it got.
class RedirectServer : public QTcpServer
{
public:
    // Each accepted socket is answered on readyRead and deleted once it disconnects. If listening
    // fails, qFatal aborts the whole run rather than failing one test.
    explicit RedirectServer(const QHostAddress& address = QHostAddress(QStringLiteral("127.0.0.1")))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            }
        });
        if (!listen(address))
            qFatal("cannot listen on %s", qPrintable(address.toString()));
    }

    QString origin() const { return QStringLiteral("http://%1:%2").arg(serverAddress().toString()).arg(serverPort()); }
    // An empty location switches the server back to serving its own page.
    void redirectTo(const QString& location) { m_location = location; }
    int requests() const { return m_requests; }

private:
    // Request bytes pile up per socket until the blank line that ends the headers, and any body is
    // ignored. Only then is the request counted and the single reply sent, after which the server
    // closes its side.
    void answer(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        // Cleared so that later bytes on this socket start a fresh request instead of matching the
        // old header end again.
        buffer.clear();
        ++m_requests;
        QByteArray head = "HTTP/1.1 200 OK\r\n";
        // The body names this server's origin, so a test can tell which of several servers finally
        // served a request.
        QByteArray body = "served by " + origin().toLatin1();
        if (!m_location.isEmpty()) {
            head = "HTTP/1.1 302 Found\r\nLocation: " + m_location.toLatin1() + "\r\n";
            body = "moved";
        }
        // The exact Content-Length and Connection: close mark the reply as complete and the socket
        // as finished. Every redirect hop therefore opens a fresh connection and is counted on its
        // own.
        socket->write(head + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
                      body);
        socket->disconnectFromHost();
    }

    QString m_location;
    int m_requests = 0;
    // Keyed by socket, because a request's headers may arrive split across several readyRead
    // signals.
    std::map<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace

class TestHttpClient : public QObject
{
    Q_OBJECT

private:
    // A server that takes connections and never answers.
    QTcpServer m_silent;
    QUrl silentUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(m_silent.serverPort())); }

private slots:
    // The silent server listens for the whole test case but never takes its pending connections,
    // so a request to it hangs until the client's own deadline ends it.
    void initTestCase() { QVERIFY(m_silent.listen(QHostAddress::LocalHost)); }

    // Both requests share one channel. The second must abandon the first, whose callback must stay
    // silent even after a short extra wait, while the second runs to its own timeout against the
    // silent server.
    void newerRequestOnAChannelAbandonsTheOlder()
    {
        HttpClient http(500);
        RequestChannel channel;
        int firstCalls = 0;
        NetReply second;
        bool secondDone = false;
        http.get(silentUrl(), {}, [&](const NetReply&) { ++firstCalls; }, &channel);
        QVERIFY(channel.busy());
        http.get(silentUrl(), {}, [&](const NetReply& reply) { second = reply; secondDone = true; }, &channel);
        QTRY_VERIFY_WITH_TIMEOUT(secondDone, 5000);
        QTest::qWait(50);
        QCOMPARE(firstCalls, 0);
        QVERIFY(!second.ok);
        QVERIFY2(second.error.contains("超时"), qPrintable(second.error)); // timed out, said plainly
    }

    // Listening and then closing yields a loopback port that nothing serves, so the connection is
    // refused. The callback must come later from the event loop, never from inside get.
    void refusedConnectionIsAClearError()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        HttpClient http(5000);
        NetReply reply;
        bool done = false;
        http.get(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)), {}, [&](const NetReply& r) { reply = r; done = true; });
        QVERIFY(!done); // never inside the call
        QTRY_VERIFY(done);
        QVERIFY(!reply.ok);
        QVERIFY(reply.error.startsWith("网络错误"));
    }

    // The client gets a 1000 ms timeout, so the failure must land between 900 and 2500 ms after
    // the call. A nonzero bytesSent shows the server really reached its trickling stage.
    void aTrickleEndsAtTheTotalDeadline()
    {
        // Bytes keep coming, so only a deadline for the whole request can end it.
        HostileServer server(HostileServer::Mode::Trickle);
        HttpClient http(1000);
        NetReply reply;
        bool done = false;
        QElapsedTimer clock;
        clock.start();
        http.get(server.url(), {}, [&](const NetReply& r) { reply = r; done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        const qint64 took = clock.elapsed();
        QVERIFY(!reply.ok);
        QVERIFY2(reply.error.contains("超时"), qPrintable(reply.error));
        QVERIFY(server.bytesSent() > 0);
        // The failure comes at the deadline, not at some later safety net.
        QVERIFY2(took >= 900 && took < 2500, qPrintable(QString("ended after %1 ms").arg(took)));
    }

    // A redirect may move a request within the server asked, never to another scheme, host or port.
    void redirectsStayWithTheServerAsked_data()
    {
        QTest::addColumn<QString>("target"); // where the first server sends the request
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::newRow("another port") << "other:/elsewhere" << false << "另一个地址";
        QTest::newRow("another host") << "otherhost:/elsewhere" << false << "另一个地址";
        QTest::newRow("another scheme") << "https:/page" << false << "另一个地址";
        QTest::newRow("same server, relative") << "/moved" << true << "";
        QTest::newRow("same server, absolute") << "same:/moved" << true << "";
    }

    void redirectsStayWithTheServerAsked()
    {
        QFETCH(QString, target);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        RedirectServer first;
        RedirectServer other;
        // The whole 127/8 block is loopback: a server of its own on another address is another host.
        RedirectServer otherHost(QHostAddress(QStringLiteral("127.0.0.2")));
        const QString firstHostPort = QStringLiteral("127.0.0.1:%1").arg(first.serverPort());
        QString location = target;
        location.replace("otherhost:", otherHost.origin()).replace("other:", other.origin());
        location.replace("https:", "https://" + firstHostPort).replace("same:", first.origin());
        // Every redirect of the first server leads on; the page it serves itself ends the chain.
        first.redirectTo(location);
        // Relative and same-origin targets lead back to the first server. Its redirect is cleared
        // when the second connection arrives, by which time the first request has already been
        // counted, so the second hop gets the page.
        if (location.startsWith('/') || location.startsWith(first.origin())) {
            // The second request reaches the first server again and is served.
            connect(&first, &QTcpServer::newConnection, &first, [&first] {
                if (first.requests() >= 1)
                    first.redirectTo(QString());
            });
        }

        HttpClient http(5000);
        NetReply reply;
        bool done = false;
        http.get(QUrl(first.origin() + "/page"), {}, [&](const NetReply& r) { reply = r; done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QCOMPARE(reply.ok, ok);
        // No request may reach the other servers, because a refused redirect is stopped before any
        // connection to its target.
        QCOMPARE(other.requests() + otherHost.requests(), 0);
        if (ok) {
            QCOMPARE(reply.body, "served by " + first.origin().toLatin1());
        } else {
            QVERIFY2(reply.error.contains(error), qPrintable(reply.error));
            // The error quotes the address first asked for, not the redirect target.
            QVERIFY2(reply.error.contains(first.origin() + "/page"), qPrintable(reply.error));
            QVERIFY(reply.body.isEmpty());
        }
    }

    // Every request is sent back to the same server. It therefore counts the first request plus
    // each followed redirect, kMaxRedirects + 1 in all, before the client gives up.
    void aRedirectLoopEndsAfterAFewHops()
    {
        RedirectServer server;
        server.redirectTo(server.origin() + "/again");
        HttpClient http(5000);
        NetReply reply;
        bool done = false;
        http.get(QUrl(server.origin() + "/page"), {}, [&](const NetReply& r) { reply = r; done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY(!reply.ok);
        QVERIFY2(reply.error.contains("次数过多"), qPrintable(reply.error));
        QCOMPARE(server.requests(), HttpClient::kMaxRedirects + 1);
    }

    // What the plan list shows comes from the plan server, whatever its reply points at.
    void aPlanListIsNotTakenFromAnotherHost()
    {
        // The plan server's single request is redirected elsewhere. PlanServiceClient must refuse
        // that redirect just as HttpClient does, so the other server sees no request.
        RedirectServer planServer;
        RedirectServer elsewhere;
        planServer.redirectTo(elsewhere.origin() + "/list");
        PlanServiceConfig config;
        config.planServer = QUrl(planServer.origin());
        config.timeoutMs = 5000;
        PlanServiceClient client(config);
        NetReply reply;
        bool done = false;
        client.fetchPlanList(qinglan::PlanSource::Ranked1, 1, QStringLiteral("demo"), [&](const NetReply& r) {
            reply = r;
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY(!reply.ok);
        QVERIFY2(reply.error.contains("另一个地址"), qPrintable(reply.error));
        QCOMPARE(planServer.requests(), 1);
        QCOMPARE(elsewhere.requests(), 0);
    }

    void oversizedRepliesFailClearly_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("queryChars");
        QTest::newRow("announced length over the cap") << int(HostileServer::Mode::HugeLength) << 0;
        QTest::newRow("endless body without a length") << int(HostileServer::Mode::EndlessStream) << 0;
        // The message quotes the address asked for, never more than a line of it.
        QTest::newRow("address of 100000 characters") << int(HostileServer::Mode::EndlessStream) << 100000;
    }

    void oversizedRepliesFailClearly()
    {
        QFETCH(int, mode);
        QFETCH(int, queryChars);
        HostileServer server(static_cast<HostileServer::Mode>(mode));
        // With the 256 KB limit given as the second argument, HugeLength's announced length is far
        // over it, and EndlessStream passes it after about sixteen 16 KB blocks.
        HttpClient http(20000, 256 * 1024);
        NetReply reply;
        bool done = false;
        QUrl url = server.url();
        if (queryChars > 0)
            url.setQuery("q=" + QString(queryChars, 'q'));
        http.get(url, {}, [&](const NetReply& r) { reply = r; done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 15000);
        QVERIFY(!reply.ok);
        QVERIFY2(reply.error.contains("过大"), qPrintable(reply.error));
        // Even with a 100000-character query, the message stays within kShownAddressChars plus 40
        // characters, so the quoted address must be shortened.
        QVERIFY(static_cast<std::size_t>(reply.error.size()) <= HttpClient::kShownAddressChars + 40);
        QVERIFY(reply.body.isEmpty());
        // The server would keep sending up to 64 MB on its own. Staying under 8 MB shows the
        // client closed the connection soon after the limit was passed.
        QVERIFY(server.bytesSent() < 8 * 1024 * 1024);
    }

    // A file whose start is worth showing: the start is kept and the reply ended there, a success
    // that says it was cut.
    void theStartOfALongReplyIsKept_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("startBytes");
        QTest::newRow("endless body, the start of it") << int(HostileServer::Mode::EndlessStream) << 100 * 1024;
        QTest::newRow("announced length over the cap") << int(HostileServer::Mode::HugeLength) << 512;
    }
    // getStart asks for only the first startBytes bytes, and the reply is a success marked cut
    // holding exactly that many bytes. HugeLength sends 1024 body bytes, so 512 can be reached,
    // and the 8 MB limit never comes into play.
    void theStartOfALongReplyIsKept()
    {
        QFETCH(int, mode);
        QFETCH(int, startBytes);
        HostileServer server(static_cast<HostileServer::Mode>(mode));
        HttpClient http(20000, 8 * 1024 * 1024);
        NetReply reply;
        bool done = false;
        http.getStart(server.url(), {}, startBytes, [&](const NetReply& r) { reply = r; done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 15000);
        QVERIFY2(reply.ok, qPrintable(reply.error));
        QVERIFY(reply.cut);
        QCOMPARE(reply.body.size(), qsizetype(startBytes));
        QVERIFY(server.bytesSent() < 8 * 1024 * 1024);
    }

    // Zero and negative values fall back to 30000 ms, 10 rises to 1000, and 100000000 drops to
    // 300000. Both the static clamp and the value the constructor stores are checked.
    void timeoutSettingIsClamped_data()
    {
        QTest::addColumn<int>("configured");
        QTest::addColumn<int>("used");
        QTest::newRow("zero is the default, never off") << 0 << 30000;
        QTest::newRow("negative") << -1 << 30000;
        QTest::newRow("too short") << 10 << 1000;
        QTest::newRow("too long") << 100000000 << 300000;
        QTest::newRow("sane") << 5000 << 5000;
    }

    void timeoutSettingIsClamped()
    {
        QFETCH(int, configured);
        QFETCH(int, used);
        QCOMPARE(HttpClient::ClampTimeoutMs(configured), used);
        QCOMPARE(HttpClient(configured).timeoutMs(), used);
    }

    // At joins a base and a path without doubling the slash, and it leaves already encoded query
    // text as it is instead of encoding its percent signs again. Two cache busters taken in a row
    // must differ.
    void serverAddressesJoinPaths()
    {
        QCOMPARE(PlanServiceClient::At(QUrl("http://127.0.0.1:8601/"), "/QingLanPC/CheckVer.asp?t=1").toString(),
                 QString("http://127.0.0.1:8601/QingLanPC/CheckVer.asp?t=1"));
        // Percent-encoded query values stay as they were encoded.
        QCOMPARE(PlanServiceClient::At(QUrl("http://h:1"), "/a?wf=%E4%B8%89").toEncoded(), QByteArray("http://h:1/a?wf=%E4%B8%89"));
        QVERIFY(PlanServiceClient::TickCacheBuster() != PlanServiceClient::TickCacheBuster());
    }

    // A freshly freed port makes the first connect fail. After that the channel neither polls nor
    // reconnects, so when the same port listens again, nothing connects within 300 ms.
    void presenceWithoutServerNeverRetries()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        PresenceChannel channel;
        channel.start(QStringLiteral("127.0.0.1"), port, QStringLiteral("demo"), 50);
        QTest::qWait(300);
        QVERIFY(!channel.isConnected());
        QVERIFY(!channel.isPolling()); // polling, and with it reconnecting, needs a first connection
        QVERIFY(closed.listen(QHostAddress::LocalHost, port));
        QTest::qWait(300);
        QVERIFY(!closed.hasPendingConnections());
    }

    // The encoded bytes are pinned exactly, and decoding them must give back the original text.
    void gb2312RoundTrip()
    {
        const QByteArray bytes = PresenceChannel::Encode(QStringLiteral("通知"));
        QCOMPARE(bytes, QByteArray("\xcd\xa8\xd6\xaa"));
        QCOMPARE(PresenceChannel::Decode(bytes), QString("通知"));
    }
};

// Unlike an appless main, this creates a core application, whose event loop the sockets, timers
// and QTRY waits here all depend on.
QTEST_GUILESS_MAIN(TestHttpClient)
#include "TestHttpClient.moc"
