#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

// A misbehaving HTTP server on loopback: it reads nothing it does not need and answers in one of
// a few hostile ways.
class HostileServer : public QTcpServer
{
public:
    enum class Mode {
        Trickle,       // headers, then one byte of body every 100 ms, forever
        HugeLength,    // announces a body of 1 GB and sends a little
        EndlessStream  // no length, sends 16 KB blocks until the client goes away
    };

    explicit HostileServer(Mode mode) : m_mode(mode)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection())
                serve(socket);
        });
        listen(QHostAddress::LocalHost);
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/page").arg(serverPort())); }
    qint64 bytesSent() const { return m_sent; }

private:
    void serve(QTcpSocket* socket)
    {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        switch (m_mode) {
        case Mode::Trickle:
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
            break;
        case Mode::HugeLength:
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n");
            socket->write(QByteArray(1024, 'x'));
            return;
        case Mode::EndlessStream:
            socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
            break;
        }
        auto* timer = new QTimer(socket);
        const bool trickle = m_mode == Mode::Trickle;
        timer->setInterval(trickle ? 100 : 1);
        connect(timer, &QTimer::timeout, socket, [this, socket, trickle] {
            if (socket->state() != QAbstractSocket::ConnectedState)
                return;
            // Bounded, so a broken client cannot keep the test busy forever.
            if (m_sent > 64 * 1024 * 1024)
                return;
            const QByteArray chunk = trickle ? QByteArray("x") : QByteArray(16 * 1024, 'y');
            m_sent += socket->write(chunk);
        });
        timer->start();
    }

    Mode m_mode;
    qint64 m_sent = 0;
};
