/*
 * Runs the login window's start-up and sign-in. The constructor lays out the boxes with both
 * buttons disabled, restores the remembered account, starts a tick timer and downloads the notice
 * file. A version check runs when the connecting count ends and again after a successful download,
 * and either check may make the window ready before the count is over. An answer may hand over to
 * the updater instead, after which later answers are ignored. Signing in sends the boxes' text; on
 * success it remembers the account and password, emits signedIn and closes.
 */
#include "LoginWindow.h"

#include "RegistrationWindow.h"
#include "plans/Login.h"
#include "shell/LinkLabel.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>

namespace qinglan::app {
namespace {

// A one-pixel rule in the given colour, hidden until becomeReady shows the pair.
QFrame* SeparatorLine(const QColor& colour, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(colour.name()));
    line->hide();
    return line;
}

} // namespace

LoginWindow::LoginWindow(AppServices& services, QWidget* parent)
    : FramelessWindow(QString(), Options{.minimise = false, .closeOnEscape = false}, parent), m_services(services),
      m_account(new QLineEdit(content())), m_password(new QLineEdit(content())),
      m_loginButton(new QPushButton(QStringLiteral("登录(&L)"), content())),
      m_exitButton(new QPushButton(QStringLiteral("退出(&X)"), content())), m_status(new QLabel(content())),
      m_progress(new QProgressBar(content())), m_separatorTop(SeparatorLine(QColor(240, 240, 240), content())),
      m_separatorBottom(SeparatorLine(QColor(200, 200, 200), content())), m_connectTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("LoginWindow"));
    // An empty local version is filled once from the configuration database, so the caption and
    // the later version decision both see it.
    if (m_services.localVersion.isEmpty() && m_services.configDb)
        m_services.localVersion = Q(m_services.configDb->readVersion());
    setCaption(Q(kLoginCaption) + m_services.localVersion);

    m_account->setObjectName(QStringLiteral("accountEdit"));
    m_account->setMaxLength(15);
    m_password->setObjectName(QStringLiteral("passwordEdit"));
    m_password->setMaxLength(15);
    m_password->setEchoMode(QLineEdit::Password);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    m_exitButton->setObjectName(QStringLiteral("exitButton"));
    // Both buttons stay disabled until becomeReady; Enter in the boxes tests the same enabled
    // state before signing in.
    m_loginButton->setEnabled(false);
    m_exitButton->setEnabled(false);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_status->setStyleSheet(QStringLiteral("color: red;"));
    m_status->setText(Q(ConnectingStatusText(1)));
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setFixedHeight(4);
    m_progress->setTextVisible(false);
    // A range of 0 to 0 makes the bar a busy indicator until the download reports a total.
    m_progress->setRange(0, 0);

    auto* registerLink = MakeLink(QStringLiteral("免费注册"), Qt::blue, QStringLiteral("registerLink"), content());
    auto* recoverLink = MakeLink(QStringLiteral("找回密码"), Qt::blue, QStringLiteral("recoverLink"), content());

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("帐号："), m_account);
    form->addRow(QStringLiteral("密码："), m_password);
    auto* links = new QHBoxLayout;
    links->addStretch();
    links->addWidget(registerLink);
    links->addWidget(recoverLink);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_loginButton);
    buttons->addWidget(m_exitButton);
    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(0, 0, 0, 12);
    layout->addWidget(m_progress);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 16, 24, 0);
    body->addLayout(form);
    body->addLayout(links);
    body->addWidget(m_separatorTop);
    body->addWidget(m_separatorBottom);
    body->addWidget(m_status);
    body->addLayout(buttons);
    layout->addLayout(body);
    setMinimumWidth(380);

    connect(m_loginButton, &QPushButton::clicked, this, &LoginWindow::login);
    // Enter in either box signs in, once the window is ready.
    for (auto* edit : {m_account, m_password}) {
        connect(edit, &QLineEdit::returnPressed, this, [this] {
            if (m_loginButton->isEnabled())
                login();
        });
    }
    connect(m_exitButton, &QPushButton::clicked, this, &QWidget::close);
    connect(registerLink, &QLabel::linkActivated, this, &LoginWindow::openRegistration);
    connect(recoverLink, &QLabel::linkActivated, this, [this] {
        m_services.messages.show(this, QStringLiteral("找回密码"), Q(kRecoverPasswordText), MessageIcon::Information);
    });

    // The remembered account; its password comes from the secret store when there is one.
    if (m_services.configDb) {
        if (const auto account = m_services.configDb->readLogin()) {
            const QString name = Q(*account);
            m_account->setText(name);
            QPointer<LoginWindow> self(this);
            // The password arrives through a callback. It is put in only if the window still
            // exists, the account box still holds the remembered name and no password has been
            // typed meanwhile, so a late answer never overwrites input.
            m_services.secrets.readPassword(name, [self, name](const QString& password) {
                if (self && self->m_account->text() == name && self->m_password->text().isEmpty())
                    self->m_password->setText(password);
            });
        }
    }

    // Each tick advances the connecting count; the interval comes from settings.
    m_connectTimer->setInterval(m_services.settings.get(SettingKeys::ConnectTickMs));
    connect(m_connectTimer, &QTimer::timeout, this, &LoginWindow::onConnectTick);
    m_connectTimer->start();
    // The download and the tick count run side by side, and each of them can start a version
    // check.
    startReadmeDownload();
}

LoginWindow::~LoginWindow() = default;

void LoginWindow::fillAccount(const QString& account, const QString& password)
{
    m_account->setText(account);
    m_password->setText(password);
}

void LoginWindow::startReadmeDownload()
{
    QPointer<LoginWindow> self(this);
    const QString target = QDir(m_services.dataDir).filePath(QStringLiteral("Readme.rtf"));
    m_services.planService->downloadReadme(
        [self](qint64 received, qint64 total) {
            if (!self)
                return;
            // Only a known total switches the bar to a fixed range; with a total of 0 or less the
            // range stays as it was, and received still sets the value.
            if (total > 0)
                self->m_progress->setRange(0, static_cast<int>(total));
            self->m_progress->setValue(static_cast<int>(received));
        },
        [self, target](const net::NetReply& reply) {
            if (!self)
                return;
            if (!reply.ok)
                return; // the notice keeps its previous content; the count goes on
            // Written aside and swapped in, so a failed write leaves the old notice whole.
            QSaveFile file(target);
            if (file.open(QIODevice::WriteOnly))
                file.write(reply.body);
            file.commit();
            // A successful download ends the bar early and starts a version check, which can make
            // the window ready before the connecting count is over.
            self->m_progress->hide();
            self->runVersionCheck();
        });
}

void LoginWindow::onConnectTick()
{
    // Example: with kConnectTicks at N, ticks 1 to N-1 only update the status text, and tick N
    // stops the timer and makes the window ready. The constructor already shows the text for 1, so
    // the first tick shows it again.
    ++m_connectTicks;
    if (m_connectTicks < kConnectTicks) {
        m_status->setText(Q(ConnectingStatusText(m_connectTicks)));
        return;
    }
    // If a version check has already made the window ready, this repeats the same visibility and
    // enabled settings and starts a second check.
    m_connectTimer->stop();
    m_progress->hide();
    becomeReady();
    runVersionCheck();
}

void LoginWindow::becomeReady()
{
    m_status->hide();
    m_separatorTop->show();
    m_separatorBottom->show();
    // A login still waiting for its answer keeps the button disabled; that reply enables it again.
    m_loginButton->setEnabled(!m_loginPending);
    m_exitButton->setEnabled(true);
}

void LoginWindow::runVersionCheck()
{
    QPointer<LoginWindow> self(this);
    // Shared by the timeout and the reply so that at most one of them calls onVersionReply; the
    // later one sees the flag and returns.
    auto answered = std::make_shared<bool>(false);
    // The check waits a limited time; a late answer is ignored.
    QTimer::singleShot(m_services.settings.get(SettingKeys::VersionCheckWaitMs), this, [self, answered] {
        if (self && !*answered) {
            *answered = true;
            // A timeout is passed on as an empty reply, the same as a failed request.
            self->onVersionReply(QString());
        }
    });
    m_services.planService->checkVersion([self, answered](const net::NetReply& reply) {
        if (!self || *answered)
            return;
        *answered = true;
        self->onVersionReply(reply.ok ? reply.text() : QString());
    });
}

void LoginWindow::onVersionReply(const QString& replyText)
{
    // The check runs twice; once the updater is on its way, the second answer changes nothing.
    if (m_handingOver)
        return;
    const VersionReply reply = ParseVersionReply(replyText.toStdString());
    // Only an answered check replaces the stored update addresses: the list is cleared, then each
    // download address is added. An exception from the database ends the rewrite without a
    // message.
    if (reply.answered && m_services.configDb) {
        try {
            m_services.configDb->clearUpdates();
            for (const auto& address : reply.downloads)
                m_services.configDb->addUpdate(address);
        } catch (const std::exception&) {
            // The check itself stays silent; the updater finds what could be written.
        }
    }
    const QString handedOver = m_services.settings.get(SettingKeys::HandedOverVersion);
    // The decision weighs the server's answer against the local version and the version already
    // handed to the updater.
    switch (DecideVersion(reply, m_services.localVersion.toStdString(), handedOver.toStdString())) {
    case VersionDecision::Update:
        startUpdater(Q(reply.serverVersion));
        return;
    case VersionDecision::AlreadyHandedOver:
        becomeReady();
        // The downloaded-update message appears once per handed-over version, which is recorded as
        // told and synced before the message shows.
        if (m_services.settings.get(SettingKeys::ToldDownloadedVersion) != handedOver) {
            m_services.settings.set(SettingKeys::ToldDownloadedVersion, handedOver);
            m_services.settings.sync();
            const QString folder = QDir::toNativeSeparators(QDir(m_services.dataDir).filePath(QStringLiteral("updates")));
            m_services.messages.show(this, QStringLiteral("提示"), Q(DownloadedUpdateText(reply.serverVersion, folder.toStdString())),
                                     MessageIcon::Information);
        }
        return;
    case VersionDecision::ReadyWithWelcome:
        becomeReady();
        // The welcome shows at most once per window, although the check can answer twice.
        if (!m_welcomeShown) {
            m_welcomeShown = true;
            m_services.messages.show(this, Q(kWelcomeTitle), Q(reply.welcome), MessageIcon::Information);
        }
        return;
    case VersionDecision::Ready:
        becomeReady();
        return;
    }
}

void LoginWindow::startUpdater(const QString& serverVersion)
{
    const QString updater = QDir(m_services.programDir).filePath(QStringLiteral("qinglan-update"));
    // Without an executable updater the window becomes ready and shows the missing path, so
    // signing in stays possible.
    if (!QFileInfo(updater).isExecutable()) {
        becomeReady();
        m_services.messages.show(this, QStringLiteral("错误"),
                                 QStringLiteral("发现新版本，但找不到升级程序：%1").arg(QDir::toNativeSeparators(updater)),
                                 MessageIcon::Error);
        return;
    }
    // From here on, onVersionReply returns at once.
    m_handingOver = true;
    // Recorded before the hand-over: the updater restarts the program, which must not hand the
    // same version over again.
    m_services.settings.set(SettingKeys::HandedOverVersion, serverVersion);
    m_services.settings.sync();
    QPointer<LoginWindow> self(this);
    // The hand-over waits one second. The timer belongs to this window and the lambda also checks
    // the pointer, so a window destroyed meanwhile starts nothing.
    QTimer::singleShot(1000, this, [self, updater] {
        if (!self)
            return;
        // The services' configuration database is reset before the updater starts.
        self->m_services.configDb.reset();
        self->hide();
        QProcess::startDetached(updater, {QStringLiteral("--data-dir"), self->m_services.dataDir});
        // After this signal the program is to end; the window also closes itself one second later
        // if it still exists.
        emit self->handedOverToUpdater();
        QTimer::singleShot(1000, self, [self] {
            if (self)
                self->close();
        });
    });
}

void LoginWindow::login()
{
    const QString account = m_account->text();
    const QString password = m_password->text();
    // A returned problem text refuses the input here, and no request is sent.
    if (const auto problem = CheckLoginInput(account.toStdString(), password.toStdString())) {
        m_services.messages.show(this, QStringLiteral("提示"), Q(*problem), MessageIcon::Information);
        return;
    }
    // Marked pending so that a becomeReady running before the answer keeps the button disabled.
    m_loginPending = true;
    m_loginButton->setEnabled(false);
    QPointer<LoginWindow> self(this);
    m_services.planService->login(account, password, m_services.clock.now(), [self, account, password](const net::NetReply& reply) {
        if (!self)
            return;
        self->m_loginPending = false;
        // Re-enabled only when the exit button is enabled, which only becomeReady does. A reply
        // that arrives before the window is ready leaves both buttons disabled until it is.
        self->m_loginButton->setEnabled(self->m_exitButton->isEnabled());
        if (!reply.ok) {
            // A failed request and a refused answer both go through LoginFailureText, the first
            // with the network error and the second with the server's text.
            self->m_services.messages.show(self, QStringLiteral("提示"), Q(LoginFailureText(reply.error.toStdString())),
                                           MessageIcon::Information);
            return;
        }
        const QString text = reply.text();
        if (!IsLoginAccepted(text.toStdString())) {
            self->m_services.messages.show(self, QStringLiteral("提示"), Q(LoginFailureText(text.toStdString())),
                                           MessageIcon::Information);
            return;
        }
        // A failure to remember the account is reported but does not stop the sign-in.
        try {
            if (self->m_services.configDb)
                self->m_services.configDb->rememberLogin(account.toStdString());
        } catch (const std::exception& e) {
            self->m_services.messages.show(self, QStringLiteral("错误"), QString::fromStdString(e.what()),
                                           MessageIcon::Error);
        }
        // The password goes to the secret store, which the constructor reads back on the next
        // start.
        self->m_services.secrets.writePassword(account, password);
        self->m_services.currentUser = account;
        // signedIn is emitted before close(), so its receiver runs while this window is still
        // open.
        emit self->signedIn();
        self->close();
    });
}

void LoginWindow::openRegistration()
{
    // Only one registration window exists at a time: the QPointer becomes null once that window is
    // destroyed, and the next click makes a new one.
    if (!m_registration) {
        // Made without a parent, so it is its own top-level window and is not deleted with the
        // login window.
        m_registration = new RegistrationWindow(m_services);
        connect(m_registration, &RegistrationWindow::registered, this, &LoginWindow::fillAccount);
        // When the registration window is destroyed, the minimised login window is restored.
        connect(m_registration, &QObject::destroyed, this, [this] { showNormal(); });
    }
    m_registration->show();
    m_registration->raise();
    showMinimized();
}

} // namespace qinglan::app
