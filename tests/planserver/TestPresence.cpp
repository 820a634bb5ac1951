#include "ServiceFixture.h"
#include "TestSupport.h"

#include <QStringEncoder>
#include <QTcpSocket>
#include <QtTest>

using namespace fixture;

// The presence channel: who is online, and notices pushed in gb2312.
class TestPresence : public QObject
{
    Q_OBJECT

private:
    static QByteArray Gb(const QString& text)
    {
        QStringEncoder encoder("GB18030");
        return encoder.encode(text);
    }

    static std::unique_ptr<QTcpSocket> Connect(const PlanService& service)
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QStringLiteral("127.0.0.1"),
                              static_cast<quint16>(service.addresses().presence.port));
        if (!socket->waitForConnected(5000))
            return nullptr;
        return socket;
    }

    // Everything that arrives within the wait, once something has arrived.
    static QByteArray ReadSome(QTcpSocket& socket, int timeoutMs = 5000)
    {
        QByteArray data;
        if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(timeoutMs))
            data = socket.readAll();
        return data;
    }

    static std::vector<std::string> Users(std::initializer_list<const char*> names)
    {
        return std::vector<std::string>(names.begin(), names.end());
    }

private slots:
    void announcedAccountsAreOnline()
    {
        auto service = Start(EphemeralConfig());
        auto first = Connect(*service);
        auto second = Connect(*service);
        QVERIFY(first && second);
        first->write("RequestConnent|||demo");
        first->flush();
        // The account name travels in gb2312.
        second->write("Poll|||" + Gb(QStringLiteral("青岚")));
        second->flush();
        QTRY_VERIFY_WITH_TIMEOUT(service->onlineUsers() == Users({"demo", "青岚"}), 5000);

        first->disconnectFromHost();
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
        QTRY_COMPARE_WITH_TIMEOUT(service->onlineUsers().size(), std::size_t(2), 5000);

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
        QCOMPARE(ReadSome(*client), expected);
        if (every == 0) {
            // Greeted once: a poll brings nothing more.
            client->write("Poll|||demo");
            client->flush();
            QVERIFY(!client->waitForReadyRead(1500));
        } else {
            QCOMPARE(ReadSome(*client), expected);
        }
    }
};

QTEST_GUILESS_MAIN(TestPresence)
#include "TestPresence.moc"
