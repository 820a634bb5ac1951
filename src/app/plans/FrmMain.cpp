/*
 * Builds a simple main window. Its top row shows the signed-in user and the local version, both
 * taken from the services, and a link that opens the password window; the rest of the content area
 * is stretch.
 */
#include "FrmMain.h"

#include "FrmEditPass.h"
#include "plans/Login.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qinglan::app {

FrmMain::FrmMain(AppServices& services, QWidget* parent)
    : FramelessWindow(Q(kLoginCaption) + services.localVersion, Options{true, true}, parent), m_services(services),
      m_userLabel(new QLabel(content()))
{
    setObjectName(QStringLiteral("FrmMain"));
    m_userLabel->setObjectName(QStringLiteral("userLabel"));
    m_userLabel->setText(QStringLiteral("当前用户：%1").arg(services.currentUser));
    auto* versionLabel = new QLabel(QStringLiteral("版本：%1").arg(services.localVersion), content());
    versionLabel->setObjectName(QStringLiteral("versionLabel"));
    // The href is only a placeholder: activating the link emits linkActivated, and that signal
    // opens the password window.
    auto* passwordLink = new QLabel(QStringLiteral("<a href=\"#\">[修改密码]</a>"), content());
    passwordLink->setObjectName(QStringLiteral("passwordLink"));
    connect(passwordLink, &QLabel::linkActivated, this, &FrmMain::openPasswordWindow);

    auto* row = new QHBoxLayout;
    row->addWidget(m_userLabel);
    row->addStretch();
    row->addWidget(versionLabel);
    row->addWidget(passwordLink);
    auto* layout = new QVBoxLayout(content());
    layout->addLayout(row);
    layout->addStretch();
    resize(900, 600);
}

void FrmMain::openPasswordWindow()
{
    // Each activation makes a new window owned by this one, so every such window is deleted with
    // the main window at the latest.
    auto* window = new FrmEditPass(m_services, this);
    window->show();
}

} // namespace qinglan::app
