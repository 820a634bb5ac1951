/*
 * Keeps one TCP line to the presence server. start connects; onConnected sends the RequestConnent
 * greeting and starts the poll timer; each poll sends Poll and reconnects when the socket has
 * fallen back to unconnected. Incoming bytes collect in m_pending until the quiet timer fires or
 * the cap is reached, and then flushNotices decodes them and emits one signal per notice.
 */
#include "PresenceChannel.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace qinglan::net {

PresenceChannel::PresenceChannel(QObject* parent) : QObject(parent)
{
    connect(&m_socket, &QTcpSocket::connected, this, &PresenceChannel::onConnected);
    connect(&m_socket, &QTcpSocket::readyRead, this, &PresenceChannel::onReadyRead);
    // Aborting on any error returns the socket to UnconnectedState, which lets the next poll
    // reconnect.
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this] { m_socket.abort(); });
    connect(&m_poll, &QTimer::timeout, this, &PresenceChannel::onPoll);
    // This bounds Qt's own buffer, so one readAll returns at most kMaxPendingBytes.
    m_socket.setReadBufferSize(kMaxPendingBytes);
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kQuietMs);
    connect(&m_quiet, &QTimer::timeout, this, &PresenceChannel::flushNotices);
}

QByteArray PresenceChannel::Encode(const QString& text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

QString PresenceChannel::Decode(const QByteArray& bytes)
{
    QStringDecoder decoder("GB18030");
    return decoder.decode(bytes);
}

void PresenceChannel::start(const QString& host, quint16 port, const QString& user, int pollIntervalMs)
{
    m_host = host;
    m_port = port;
    m_user = user;
    m_poll.setInterval(pollIntervalMs);
    m_socket.connectToHost(m_host, m_port);
}

void PresenceChannel::stop()
{
    m_poll.stop();
    m_quiet.stop();
    m_pending.clear();
    m_socket.abort();
}

void PresenceChannel::send(const QString& text)
{
    if (isConnected())
        m_socket.write(Encode(text));
}

void PresenceChannel::onConnected()
{
    send(QStringLiteral("RequestConnent|||") + m_user);
    if (!m_poll.isActive())
        m_poll.start();
}

void PresenceChannel::onPoll()
{
    // While unconnected, send writes nothing, so a missed poll is not queued.
    send(QStringLiteral("Poll|||") + m_user);
    if (isConnected() || m_socket.state() == QAbstractSocket::ConnectingState ||
        m_socket.state() == QAbstractSocket::HostLookupState)
        return;
    m_socket.abort();
    m_socket.connectToHost(m_host, m_port);
}

void PresenceChannel::onReadyRead()
{
    m_pending.append(m_socket.readAll());
    // A flood is read in bounded pieces; a quiet moment ends a piece.
    if (m_pending.size() >= kMaxPendingBytes)
        flushNotices();
    else
        m_quiet.start();
}

void PresenceChannel::flushNotices()
{
    m_quiet.stop();
    // A notice is "TongZhi|||" + its text, without terminator. TCP may deliver two notices in
    // one read, so each marker starts a notice of its own.
    const QString kMarker = QStringLiteral("TongZhi|||");
    // m_pending can pass the cap by up to one read, and the bytes past the cap are dropped along
    // with the rest.
    const QString data = Decode(m_pending.left(kMaxPendingBytes));
    m_pending.clear();
    // A piece that does not begin with the marker, such as one that starts mid-notice, is dropped
    // whole.
    if (!data.startsWith(kMarker))
        return;
    for (qsizetype start = 0; start >= 0;) {
        // For "TongZhi|||ATongZhi|||B": start 0 gives next 11 and notice "A"; then start 11 gives
        // next -1 and notice "B", and the loop ends.
        const qsizetype next = data.indexOf(kMarker, start + kMarker.size());
        const qsizetype textStart = start + kMarker.size();
        QString notice = data.mid(textStart, next < 0 ? -1 : next - textStart);
        // Fields after the notice text are not ours to show.
        notice = notice.section(QStringLiteral("|||"), 0, 0);
        emit noticeReceived(notice);
        start = next;
    }
}

} // namespace qinglan::net
