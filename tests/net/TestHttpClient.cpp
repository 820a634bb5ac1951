#include "HttpClient.h"
#include "PlanServiceClient.h"
#include "PresenceChannel.h"
#include "TestSupport.h"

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
