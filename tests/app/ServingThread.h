#pragma once

#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <functional>

// A loopback TCP server on a thread of its own, for the tests' fake sites: what a fake site does
// (building a reply of megabytes, writing it out) never runs on the window's thread, where a
// responsiveness check would count it as the window's own work. serve is called on the serving
// thread with each new connection; the socket belongs to that thread and goes with the server.
// Whoever holds one declares it last, so that the thread stops before the state serve uses goes.
class ServingThread
{
public:
    explicit ServingThread(std::function<void(QTcpSocket*)> serve) : m_server(new QTcpServer)
    {
        m_thread.setObjectName(QStringLiteral("fake site"));
        m_server->moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            m_server,
            [this, serve = std::move(serve)] {
                QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this, serve] {
                    while (QTcpSocket* socket = m_server->nextPendingConnection())
                        serve(socket);
                });
                m_server->listen(QHostAddress::LocalHost);
                m_port = m_server->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }

    ~ServingThread()
    {
        m_server->deleteLater(); // with its sockets, on its own thread as that thread ends
        m_thread.quit();
        m_thread.wait();
    }

    ServingThread(const ServingThread&) = delete;
    ServingThread& operator=(const ServingThread&) = delete;

    quint16 port() const { return m_port; }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

private:
    QThread m_thread;
    QTcpServer* m_server;
    quint16 m_port = 0;
};
