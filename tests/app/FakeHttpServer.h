#pragma once

#include "ServingThread.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <map>
#include <memory>

// A tiny HTTP server for replies the local plan service never gives (broken pages, slow answers):
// each route matches the request target by a substring and answers after an optional delay. It
// serves from a thread of its own (ServingThread); routes may be added while it runs.
class FakeHttpServer
{
public:
    struct Route
    {
        QByteArray match;
        int status = 200;
        QByteArray body;
        int delayMs = 0;
        QByteArray headers = {}; // more header lines, each ending in \r\n ("Location: …\r\n")
    };

    void add(Route route)
    {
        const QMutexLocker lock(&m_mutex);
        m_routes.append(std::move(route));
    }
    QString url() const { return m_serving.url(); }
    // The request targets, in the order asked (a copy: the server's thread adds to them).
    QList<QByteArray> targets() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_targets;
    }
    // The targets whose answer has been sent, in the order sent.
    QList<QByteArray> answered() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_answered;
    }

private:
    // On the serving thread.
    void serve(QTcpSocket* socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] { read(socket, *buffer); });
    }

    void read(QTcpSocket* socket, QByteArray& buffer)
    {
        if (buffer.contains("\r\n\r\n"))
            return; // answered already
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QByteArray target = QUrl::fromPercentEncoding(buffer.split(' ').value(1)).toUtf8();
        Route found{QByteArray(), 404, QByteArray("not found"), 0, QByteArray()};
        {
            const QMutexLocker lock(&m_mutex);
            m_targets.append(target);
            for (const Route& route : m_routes) {
                if (target.contains(route.match)) {
                    found = route;
                    break;
                }
            }
        }
        const QByteArray reply = "HTTP/1.1 " + QByteArray::number(found.status) +
                                 " X\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                                 QByteArray::number(found.body.size()) + "\r\n" + found.headers + "Connection: close\r\n\r\n" + found.body;
        QTimer::singleShot(found.delayMs, socket, [this, socket, reply, target] {
            socket->write(reply);
            socket->disconnectFromHost();
            const QMutexLocker lock(&m_mutex);
            m_answered.append(target);
        });
    }

    mutable QMutex m_mutex;
    QList<Route> m_routes;
    QList<QByteArray> m_targets;
    QList<QByteArray> m_answered;
    ServingThread m_serving{[this](QTcpSocket* socket) { serve(socket); }}; // last: stops first
};
