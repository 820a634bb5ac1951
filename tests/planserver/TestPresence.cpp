/*
 * Drives the presence service over loopback TCP. Clients announce an account with a RequestConnent
 * or Poll message, and the service lists who is online, pushes TongZhi notices in GB bytes, drops
 * idle clients, caps its connections and backs off when accept runs out of descriptors. Most tests
 * start a whole service with Start(EphemeralConfig()), talk to it through QTcpSocket and wait on
 * its state with the QTRY macros, because the server handles sockets on its own schedule. The last
 * test runs a bare PresenceServer on port 0 with raw POSIX sockets so that it can control the
 * descriptor limit.
 */
#include "PresenceServer.h"
#include "ServiceFixture.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QStringEncoder>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace fixture;
using qinglan::planserver::PresenceServer;

// The presence channel: who is online, and notices pushed in gb2312.
class TestPresence : public QObject
{
    Q_OBJECT

private:
    static QByteArray Gb(const QString& text)
    {
        // GB18030 extends GB2312, so characters that lie inside GB2312 encode to the same bytes a
        // GB2312 reader expects.
        QStringEncoder encoder("GB18030");
        return encoder.encode(text);
    }

    static std::unique_ptr<QTcpSocket> Connect(const PlanService& service)
    {
        auto socket = std::make_unique<QTcpSocket>();
        // The port is whatever the fixture bound for presence, so no test depends on a fixed port.
        socket->connectToHost(QStringLiteral("127.0.0.1"),
                              static_cast<quint16>(service.addresses().presence.port));
        // A null result after five seconds becomes a failed QVERIFY in the caller rather than a
        // crash.
        if (!socket->waitForConnected(5000))
            return nullptr;
        return socket;
    }

    // Everything that arrives within the wait, once something has arrived.
    static QByteArray ReadSome(QTcpSocket& socket, int timeoutMs = 5000)
    {
        QByteArray data;
        // Bytes already buffered are taken without waiting. On timeout the result is empty, which
        // fails the caller's comparison.
        if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(timeoutMs))
            data = socket.readAll();
        return data;
    }

    // A plain blocking connect: it completes in the listening socket's queue whether or not the
    // server has accepted the connection yet.
    static bool ConnectSocket(int fd, int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The descriptor must already exist. In the back-off test it is made before the limit is
        // lowered, so connecting needs no new descriptor.
        return ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }

    static std::vector<std::string> Users(std::initializer_list<const char*> names)
    {
        // Builds the expected list for onlineUsers(). The tests write it in byte order of the
        // names: fourth comes before second even though second joined first.
        return std::vector<std::string>(names.begin(), names.end());
    }

private slots:
    void announcedAccountsAreOnline()
    {
        auto service = Start(EphemeralConfig());
        auto first = Connect(*service);
        auto second = Connect(*service);
        QVERIFY(first && second);
        // The first client announces with RequestConnent, while the second only polls. Both must
        // count as online.
        first->write("RequestConnent|||demo");
        first->flush();
        // The account name travels in gb2312.
        second->write("Poll|||" + Gb(QStringLiteral("青岚")));
        second->flush();
        // The expected name is a UTF-8 literal, so the service must decode the GB bytes it
        // received.
        QTRY_VERIFY_WITH_TIMEOUT(service->onlineUsers() == Users({"demo", "青岚"}), 5000);

        first->disconnectFromHost();
        // Closing the socket alone removes the account, with no sign-off message.
        QTRY_VERIFY_WITH_TIMEOUT(service->onlineUsers() == Users({"青岚"}), 5000);
    }

    void pushedNoticeReachesEveryClientInGb2312()
    {
        auto service = Start(EphemeralConfig());
        auto first = Connect(*service);
        auto second = Connect(*service);
        QVERIFY(first && second);
        first->write("RequestConnent|||demo");
        second->write("RequestConnent|||guest");
        first->flush();
        second->flush();
        // Waiting for both names makes sure both sockets are registered before the push, so the
        // count below is 2.
        QTRY_COMPARE_WITH_TIMEOUT(service->onlineUsers().size(), std::size_t(2), 5000);

        // pushNotice returns how many clients the notice was written to.
        QCOMPARE(service->pushNotice("今晚维护"), 2);
        const QByteArray expected = QByteArray("TongZhi|||") + Gb(QStringLiteral("今晚维护"));
        QCOMPARE(ReadSome(*first), expected);
        QCOMPARE(ReadSome(*second), expected);
        // gb2312, not UTF-8: 通 is CD A8.
        QCOMPARE(Gb(QStringLiteral("通")), QByteArray("\xCD\xA8"));
    }

    void noticeOption_data()
    {
        QTest::addColumn<int>("every");
        // 0 greets once after the announce; 1 repeats the notice every second.
        QTest::newRow("greeting once") << 0;
        QTest::newRow("every second") << 1;
    }
    void noticeOption()
    {
        QFETCH(int, every);
        auto config = EphemeralConfig();
        config.notice = "欢迎";
        config.noticeEvery = std::chrono::seconds(every);
        auto service = Start(config);
        auto client = Connect(*service);
        QVERIFY(client);
        client->write("RequestConnent|||demo");
        client->flush();
        const QByteArray expected = QByteArray("TongZhi|||") + Gb(QStringLiteral("欢迎"));
        // The greeting follows the announce without any poll.
        QCOMPARE(ReadSome(*client), expected);
        if (every == 0) {
            // Greeted once: a poll brings nothing more.
            client->write("Poll|||demo");
            client->flush();
            QVERIFY(!client->waitForReadyRead(1500));
        } else {
            // A second copy must arrive within ReadSome's five-second wait. With a one-second
            // period it comes about a second after the first.
            QCOMPARE(ReadSome(*client), expected);
        }
    }

    // A client that says nothing is dropped after the idle limit; one that keeps polling stays.
    void silentClientIsDropped()
    {
        auto config = EphemeralConfig();
        config.presenceIdle = std::chrono::seconds(1);
        auto service = Start(config);
        auto silent = Connect(*service);
        auto polling = Connect(*service);
        QVERIFY(silent && polling);
        polling->write("RequestConnent|||demo");
        polling->flush();
        QElapsedTimer waited;
        waited.start();
        // Polls roughly every 300 ms, well inside the one-second limit. The loop stops when the
        // silent socket is closed or after ten seconds.
        while (silent->state() == QAbstractSocket::ConnectedState && waited.elapsed() < 10000) {
            polling->write("Poll|||demo");
            polling->flush();
            silent->waitForDisconnected(300);
        }
        QCOMPARE(silent->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(polling->state(), QAbstractSocket::ConnectedState);
        // The silent client never announced a name, so only demo is listed.
        QCOMPARE(service->onlineUsers(), Users({"demo"}));
    }

    // Connections beyond the cap are closed at once; a freed place can be taken again.
    void connectionsBeyondTheCapAreClosed()
    {
        auto config = EphemeralConfig();
        config.presenceMaxClients = 2;
        auto service = Start(config);
        auto first = Connect(*service);
        auto second = Connect(*service);
        QVERIFY(first && second);
        first->write("RequestConnent|||first");
        second->write("RequestConnent|||second");
        first->flush();
        second->flush();
        QTRY_COMPARE_WITH_TIMEOUT(service->onlineUsers().size(), std::size_t(2), 5000);

        auto third = Connect(*service);
        QVERIFY(third);
        // The kernel completes the handshake before the server sees the connection, so Connect
        // succeeds. The server then closes it, which may already have happened.
        QVERIFY(third->state() == QAbstractSocket::UnconnectedState || third->waitForDisconnected(5000));
        QCOMPARE(first->state(), QAbstractSocket::ConnectedState);

        first->disconnectFromHost();
        QTRY_COMPARE_WITH_TIMEOUT(service->onlineUsers(), Users({"second"}), 5000);
        // With first gone, one place under the cap of two is free again.
        auto fourth = Connect(*service);
        QVERIFY(fourth);
        fourth->write("RequestConnent|||fourth");
        fourth->flush();
        QTRY_COMPARE_WITH_TIMEOUT(service->onlineUsers(), Users({"fourth", "second"}), 5000);
    }

    // Out of file descriptors, the server pauses accepting instead of retrying at once, and takes
    // the waiting client once a descriptor is free again.
    void acceptFailuresBackOff()
    {
        PresenceServer server(PresenceServer::Options{});
        const auto bound = server.start({"127.0.0.1", 0});
        QVERIFY(bound.ok());
        // Created before the limit is lowered, so connecting it later needs no new descriptor.
        const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(client >= 0);

        rlimit limit{};
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &limit), 0);
        const rlimit saved = limit;
        int highest = 0;
        // Finds the highest open descriptor, scanning at most 65536 so that a huge limit stays
        // cheap.
        for (int fd = 0; fd < static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 65536)); ++fd) {
            if (fcntl(fd, F_GETFD) != -1)
                highest = fd;
        }
        // Every descriptor below the lowered limit is taken, so accept fails with EMFILE.
        limit.rlim_cur = static_cast<rlim_t>(highest) + 1;
        // Only the soft limit changes, and the saved copy restores it.
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &limit), 0);
        std::vector<int> fillers;
        // dup takes the lowest free descriptor each time, so this fills every gap below the new
        // limit until it fails.
        for (int fd = dup(client); fd >= 0; fd = dup(client))
            fillers.push_back(fd);
        // The connection waits in the listening queue, and every accept attempt now fails.
        const bool connected = ConnectSocket(client, bound->port);
        QThread::msleep(500);
        const int failures = server.failedAccepts();
        for (const int fd : fillers)
            close(fd);
        // Descriptors and limit are restored before the first check, because a failing QVERIFY
        // returns at once and would leave the process starved.
        setrlimit(RLIMIT_NOFILE, &saved);
        QVERIFY(connected);

        // Pauses of 10, 20, 40 ... ms: a handful of attempts in half a second, not a busy loop.
        QVERIFY2(failures >= 1 && failures <= 50, std::to_string(failures).c_str());
        // Once descriptors are free, the queued connection is taken without the client doing
        // anything.
        QTRY_COMPARE_WITH_TIMEOUT(server.connectionCount(), 1, 5000);
        close(client);
        server.stop();
    }
};

QTEST_GUILESS_MAIN(TestPresence)
#include "TestPresence.moc"
