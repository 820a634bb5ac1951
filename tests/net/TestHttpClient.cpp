#include "HostileServer.h"
#include "HttpClient.h"
#include "PlanServiceClient.h"
#include "PresenceChannel.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

using namespace qinglan::net;

class TestHttpClient : public QObject
{
    Q_OBJECT

private:
    // A server that takes connections and never answers.
    QTcpServer m_silent;
    QUrl silentUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(m_silent.serverPort())); }

private slots:
    void initTestCase() { QVERIFY(m_silent.listen(QHostAddress::LocalHost)); }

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
        QVERIFY(!reply.ok);
        QVERIFY2(reply.error.contains("超时"), qPrintable(reply.error));
        QVERIFY(server.bytesSent() > 0);
    }

    void oversizedRepliesFailClearly_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("announced length over the cap") << int(HostileServer::Mode::HugeLength);
        QTest::newRow("endless body without a length") << int(HostileServer::Mode::EndlessStream);
    }

    void oversizedRepliesFailClearly()
    {
        QFETCH(int, mode);
        HostileServer server(static_cast<HostileServer::Mode>(mode));
        HttpClient http(20000, 256 * 1024);
        NetReply reply;
        bool done = false;
        http.get(server.url(), {}, [&](const NetReply& r) { reply = r; done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 15000);
        QVERIFY(!reply.ok);
        QVERIFY2(reply.error.contains("过大"), qPrintable(reply.error));
        QVERIFY(reply.body.isEmpty());
        QVERIFY(server.bytesSent() < 8 * 1024 * 1024);
    }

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

    void serverAddressesJoinPaths()
    {
        QCOMPARE(PlanServiceClient::At(QUrl("http://127.0.0.1:8601/"), "/QingLanPC/CheckVer.asp?t=1").toString(),
                 QString("http://127.0.0.1:8601/QingLanPC/CheckVer.asp?t=1"));
        // Percent-encoded query values stay as they were encoded.
        QCOMPARE(PlanServiceClient::At(QUrl("http://h:1"), "/a?wf=%E4%B8%89").toEncoded(), QByteArray("http://h:1/a?wf=%E4%B8%89"));
        QVERIFY(PlanServiceClient::TickCacheBuster() != PlanServiceClient::TickCacheBuster());
    }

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

    void gb2312RoundTrip()
    {
        const QByteArray bytes = PresenceChannel::Encode(QStringLiteral("通知"));
        QCOMPARE(bytes, QByteArray("\xcd\xa8\xd6\xaa"));
        QCOMPARE(PresenceChannel::Decode(bytes), QString("通知"));
    }
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "TestHttpClient.moc"
