#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QSystemTrayIcon;
class QLabel;
class QTimer;

namespace qinglan::app {

// The main window's tray icon and its balloons. Where the desktop has no tray, a balloon's text
// appears for a while in a quiet label of the window instead.
class TrayNotifier : public QObject
{
    Q_OBJECT

public:
    TrayNotifier(QLabel* fallback, QObject* parent = nullptr);
    ~TrayNotifier() override;

    void add();
    void remove();
    bool added() const { return m_added; }
    // Information icon, no sound.
    void showBalloon(const QString& title, const QString& text);
    QString lastBalloon() const { return m_lastBalloon; }

private:
    QSystemTrayIcon* m_icon = nullptr;
    QPointer<QLabel> m_fallback;
    QTimer* m_hideFallback;
    QString m_lastBalloon;
    bool m_added = false;
};

} // namespace qinglan::app
