#pragma once

#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

namespace qinglan::net {

// The presence channel: one TCP connection to the plan server's host that announces the
// signed-in user on connecting and every poll interval afterwards, and receives notices. Texts
// travel in GB2312 (read as its superset GB18030). Every failure is silent.
class PresenceChannel : public QObject
{
    Q_OBJECT

public:
    explicit PresenceChannel(QObject* parent = nullptr);

    // Connects once. Polling, and with it reconnecting, starts only after a first connection
    // succeeds: when the server is unreachable now, no further attempt is made.
    void start(const QString& host, quint16 port, const QString& user, int pollIntervalMs = 5000);
    void stop();
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    bool isPolling() const { return m_poll.isActive(); }

    static constexpr int kQuietMs = 300;
    static constexpr qsizetype kMaxPendingBytes = 64 * 1024;

    static QByteArray Encode(const QString& text);
    static QString Decode(const QByteArray& bytes);

signals:
    // A "TongZhi" message arrived with this notice text.
    void noticeReceived(const QString& notice);

private:
    void send(const QString& text);
    void onConnected();
    void onReadyRead();
    void onPoll();
    void flushNotices();

    QTcpSocket m_socket;
    QTimer m_poll;
    // Notices have no terminator: what arrives is kept until the line stays quiet for a moment,
    // so a notice split across reads is read whole.
    QByteArray m_pending;
    QTimer m_quiet;
    QString m_host;
    quint16 m_port = 0;
    QString m_user;
};

} // namespace qinglan::net
