#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <functional>

// A tiny HTTP server for replies the local plan service never gives (broken pages, slow answers):
// each route matches the request target by a substring and answers after an optional delay.
class FakeHttpServer : public QObject
{
public:
    struct Route
    {
        QByteArray match;
        int status = 200;
        QByteArray body;
        int delayMs = 0;
    };

    FakeHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
    }

    void add(Route route) { m_routes.append(std::move(route)); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    const QList<QByteArray>& targets() const { return m_targets; }
    // The targets whose answer has been sent, in the order sent.
    const QList<QByteArray>& answered() const { return m_answered; }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QByteArray target = QUrl::fromPercentEncoding(buffer.split(' ').value(1)).toUtf8();
        m_targets.append(target);
        Route found{QByteArray(), 404, QByteArray("not found"), 0};
        for (const Route& route : m_routes) {
            if (target.contains(route.match)) {
                found = route;
                break;
            }
        }
        const QByteArray reply = "HTTP/1.1 " + QByteArray::number(found.status) +
                                 " X\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                                 QByteArray::number(found.body.size()) + "\r\nConnection: close\r\n\r\n" + found.body;
        QTimer::singleShot(found.delayMs, socket, [this, socket, reply, target] {
            socket->write(reply);
            socket->disconnectFromHost();
            m_answered.append(target);
        });
    }

    QTcpServer m_server;
    QList<Route> m_routes;
    QList<QByteArray> m_targets;
    QList<QByteArray> m_answered;
    std::map<QTcpSocket*, QByteArray> m_buffers;
};
