#pragma once

#include "ServingThread.h"

#include <QAtomicInt>
#include <QByteArray>
#include <QTcpSocket>

#include <memory>

// A results site that answers every request with one fixed page, for pages the local plan
// service would never serve (broken or hostile ones). It serves from a thread of its own
// (ServingThread).
class StubSite
{
public:
    explicit StubSite(QByteArray page, QByteArray status = "200 OK") : m_page(std::move(page)), m_status(std::move(status)) {}

    QString url() const { return m_serving.url(); }
    int requests() const { return m_requests.loadAcquire(); }

private:
    // On the serving thread.
    void serve(QTcpSocket* socket)
    {
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            if (request->contains("\r\n\r\n"))
                return; // answered already
            *request += socket->readAll();
            if (!request->contains("\r\n\r\n"))
                return;
            m_requests.fetchAndAddRelease(1);
            socket->write("HTTP/1.1 " + m_status + "\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(m_page.size()) + "\r\n\r\n" + m_page);
            socket->disconnectFromHost();
        });
    }

    const QByteArray m_page;
    const QByteArray m_status;
    QAtomicInt m_requests;
    ServingThread m_serving{[this](QTcpSocket* socket) { serve(socket); }}; // last: stops first
};
