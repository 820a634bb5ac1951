/*
 * Shows a frameless form for an account name, a password and the password repeated, and registers
 * the account with the plan service. submit first checks the three texts locally; a problem is
 * shown in an information box and the focus moves to the field it names. Otherwise the register
 * button stays disabled until the reply comes back. The reply text is then classified: an error
 * outcome is shown, success emits registered with the name and password and closes the window.
 */
#include "RegistrationWindow.h"

#include "plans/Accounts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace qinglan::app {
namespace {

// Puts the edit and a "required" label in one row with no margins; the edit gets stretch factor 1,
// so it takes the spare width and the label keeps its own size.
QWidget* Required(QLineEdit* edit)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    layout->addWidget(new QLabel(QStringLiteral("(必填)")));
    return row;
}

} // namespace

RegistrationWindow::RegistrationWindow(AppServices& services, QWidget* parent)
    : FramelessWindow(QString(), Options{false, false}, parent), m_services(services),
      m_account(new QLineEdit), m_password(new QLineEdit), m_repeated(new QLineEdit),
      m_submit(new QPushButton(QStringLiteral("注册(&R)")))
{
    setObjectName(QStringLiteral("RegistrationWindow"));
    setToolName(Q(kRegistrationTitle));
    m_account->setObjectName(QStringLiteral("accountEdit"));
    m_password->setObjectName(QStringLiteral("passwordEdit"));
    m_repeated->setObjectName(QStringLiteral("repeatEdit"));
    // Both password fields mask their text and take at most 15 characters; the account field gets
    // no length limit here.
    for (auto* edit : {m_password, m_repeated}) {
        edit->setMaxLength(15);
        edit->setEchoMode(QLineEdit::Password);
    }
    m_submit->setObjectName(QStringLiteral("registerButton"));
    auto* back = new QPushButton(QStringLiteral("返回(&X)"));
    back->setObjectName(QStringLiteral("backButton"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户名："), Required(m_account));
    form->addRow(QStringLiteral("密码："), Required(m_password));
    form->addRow(QStringLiteral("重复密码："), Required(m_repeated));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_submit);
    buttons->addWidget(back);
    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(24, 16, 24, 12);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(360);

    connect(m_submit, &QPushButton::clicked, this, &RegistrationWindow::submit);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
}

void RegistrationWindow::submit()
{
    const QString account = m_account->text();
    const QString password = m_password->text();
    const QString repeated = m_repeated->text();
    // A problem's focus picks the edit to focus: the account edit for AccountField::Account, and
    // the password edit for any other field, including a bad repeat.
    if (const auto problem = CheckRegistration(account.toStdString(), password.toStdString(), repeated.toStdString())) {
        m_services.messages.show(this, QStringLiteral("提示"), Q(problem->message), MessageIcon::Information);
        (problem->focus == AccountField::Account ? m_account : m_password)->setFocus();
        return;
    }
    // Disabled so a second click cannot send a second request while one is on its way; every path
    // of the reply handler that finds the window alive enables it again.
    m_submit->setEnabled(false);
    // The QPointer turns null if the window is destroyed before the reply arrives, so the handler
    // then returns without touching it.
    QPointer<RegistrationWindow> self(this);
    m_services.planService->registerAccount(account, password, repeated, [self, account, password](const net::NetReply& reply) {
        if (!self)
            return;
        self->m_submit->setEnabled(true);
        if (!reply.ok) {
            self->m_services.messages.show(self, QStringLiteral("错误"), reply.error, MessageIcon::Error);
            return;
        }
        const auto outcome = ClassifyRegistrationReply(reply.text().toStdString());
        switch (outcome) {
        case RegistrationOutcome::IllegalCharacters:
        case RegistrationOutcome::NameTaken:
            self->m_services.messages.show(self, QStringLiteral("错误"), Q(RegistrationMessage(outcome)),
                                           MessageIcon::Error);
            return;
        case RegistrationOutcome::Registered:
            self->m_services.messages.show(self, QStringLiteral("注册"), Q(RegistrationMessage(outcome)),
                                           MessageIcon::Information);
            // Emitted before close, so a receiver gets the name and password while the window
            // still exists.
            emit self->registered(account, password);
            self->close();
            return;
        // An unrecognised reply shows nothing: the button is already enabled again and the window
        // stays open for another try.
        case RegistrationOutcome::Unrecognised:
            return;
        }
    });
}

} // namespace qinglan::app
