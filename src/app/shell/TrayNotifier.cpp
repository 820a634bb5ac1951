/*
 * Owns an optional tray icon and sends each balloon to it, or else to a fallback label that hides
 * itself after 8 seconds. add and remove turn balloons on and off; showBalloon does nothing until
 * add has been called.
 */
#include "TrayNotifier.h"

#include "AppIcon.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>

namespace qinglan::app {

TrayNotifier::TrayNotifier(QLabel* fallback, QObject* parent)
    : QObject(parent), m_fallback(fallback), m_hideFallback(new QTimer(this))
{
    m_hideFallback->setSingleShot(true);
    m_hideFallback->setInterval(8000);
    connect(m_hideFallback, &QTimer::timeout, this, [this] {
        if (m_fallback)
            m_fallback->hide();
    });
    if (m_fallback)
        m_fallback->hide();
}

TrayNotifier::~TrayNotifier()
{
    remove();
}

void TrayNotifier::add()
{
    // Set even without a tray, so balloons can still reach the fallback label.
    m_added = true;
    if (!QSystemTrayIcon::isSystemTrayAvailable() || m_icon)
        return;
    m_icon = new QSystemTrayIcon(AppIcon(), this);
    m_icon->show();
}

void TrayNotifier::remove()
{
    m_added = false;
    if (m_icon) {
        m_icon->hide();
        delete m_icon;
        m_icon = nullptr;
    }
}

void TrayNotifier::showBalloon(const QString& fullTitle, const QString& fullText)
{
    if (!m_added)
        return;
    // The balloon's fields are 64 and 256 characters with their terminator: longer texts are cut.
    const QString title = fullTitle.left(63);
    const QString text = fullText.left(255);
    // Recorded as cut, whether it then goes to the tray, to the label or nowhere.
    m_lastBalloon = text;
    if (m_icon && QSystemTrayIcon::supportsMessages()) {
        m_icon->showMessage(title, text, QSystemTrayIcon::Information);
        return;
    }
    if (m_fallback) {
        m_fallback->setText(text);
        m_fallback->show();
        // Each balloon restarts the single-shot timer, so the label stays for 8 seconds after the
        // latest one.
        m_hideFallback->start();
    }
}

} // namespace qinglan::app
