/*
 * A password-change dialog that stays on top of other windows. It takes the old password and the
 * new one twice, and checks them locally with CheckPasswordChange. If they pass, it sends the
 * change for the current user to the plan service. The submit button stays disabled while that
 * request is out. The reply is classified: on success the remembered password is cleared from the
 * config database, the new one is written to the secrets store, a message is shown and the window
 * closes. The dialog deletes itself on close, so the reply callback reaches it only through a
 * QPointer and does nothing once it is gone.
 */
#include "PasswordWindow.h"

#include "plans/Accounts.h"
#include "shell/WindowChrome.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace qinglan::app {

PasswordWindow::PasswordWindow(AppServices& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint), m_services(services),
      m_old(new QLineEdit), m_new(new QLineEdit), m_repeated(new QLineEdit),
      m_submit(new QPushButton(QStringLiteral("修改密码")))
{
    setObjectName(QStringLiteral("PasswordWindow"));
    setWindowTitle(ToolWindowTitle(QStringLiteral("修改密码")));
    // Closing, by the cancel button or after a successful change, destroys the dialog; this is why
    // the reply callback in submit checks its QPointer before touching any member.
    setAttribute(Qt::WA_DeleteOnClose);
    const QList<QPair<QLineEdit*, QString>> edits = {
        {m_old, QStringLiteral("oldPasswordEdit")},
        {m_new, QStringLiteral("newPasswordEdit")},
        {m_repeated, QStringLiteral("repeatEdit")},
    };
    for (const auto& [edit, name] : edits) {
        edit->setObjectName(name);
        // Each of the three fields accepts at most 16 characters, and each echoes as a password.
        edit->setMaxLength(16);
        edit->setEchoMode(QLineEdit::Password);
    }
    m_submit->setObjectName(QStringLiteral("submitButton"));
    auto* cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("cancelButton"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("旧密码："), m_old);
    form->addRow(QStringLiteral("新密码："), m_new);
    form->addRow(QStringLiteral("重复新密码："), m_repeated);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_submit);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(m_submit, &QPushButton::clicked, this, &PasswordWindow::submit);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

void PasswordWindow::report(const QString& title, const QString& text, MessageIcon icon)
{
    // The window stays above all others; it steps aside while its message is up.
    hide();
    // The message is parented to the dialog's parent, because the dialog itself is hidden while
    // the message is up.
    m_services.messages.show(parentWidget(), title, text, icon);
    show();
}

void PasswordWindow::submit()
{
    const QString oldPassword = m_old->text();
    const QString newPassword = m_new->text();
    // The local check comes first: when it finds a problem, its message is shown and nothing is
    // sent, and the button is left enabled.
    if (const auto problem = CheckPasswordChange(oldPassword.toStdString(), newPassword.toStdString(),
                                                 m_repeated->text().toStdString())) {
        m_services.messages.show(this, QStringLiteral("错误"), Q(problem->message), MessageIcon::Error);
        return;
    }
    // The button is disabled until a reply arrives, so repeated clicks cannot send overlapping
    // changes; every reply that finds the window alive enables it again.
    m_submit->setEnabled(false);
    QPointer<PasswordWindow> self(this);
    // The account and the new password are captured by value, so the secrets store is written for
    // the account the request was made for.
    const QString account = m_services.currentUser;
    m_services.planService->changePassword(account, oldPassword, newPassword, [self, account, newPassword](const net::NetReply& reply) {
        if (!self)
            return;
        self->m_submit->setEnabled(true);
        // A transport failure is shown with the information icon and leaves the window open for
        // another try.
        if (!reply.ok) {
            self->m_services.messages.show(self, QStringLiteral("提示"), reply.error, MessageIcon::Information);
            return;
        }
        const auto outcome = ClassifyPasswordChangeReply(reply.text().toStdString());
        switch (outcome) {
        case PasswordChangeOutcome::NoSuchAccount:
        case PasswordChangeOutcome::WrongOldPassword:
            self->report(QStringLiteral("提示"), Q(PasswordChangeMessage(outcome)), MessageIcon::Error);
            return;
        case PasswordChangeOutcome::Changed:
            // The dialog is hidden before anything else, so the messages below appear over the
            // parent window rather than under a stay-on-top dialog.
            self->hide();
            // A failure to clear the remembered password is reported, but it does not stop the new
            // password being stored or the success message.
            try {
                if (self->m_services.configDb)
                    self->m_services.configDb->clearRememberedPassword();
            } catch (const std::exception& e) {
                self->m_services.messages.show(self->parentWidget(), QStringLiteral("提示"),
                                               QString::fromStdString(e.what()), MessageIcon::Information);
            }
            self->m_services.secrets.writePassword(account, newPassword);
            self->m_services.messages.show(self->parentWidget(), QStringLiteral("修改密码"),
                                           Q(PasswordChangeMessage(outcome)), MessageIcon::Information);
            self->close();
            return;
        // An unrecognised reply shows nothing; the window stays open with its button enabled
        // again.
        case PasswordChangeOutcome::Unrecognised:
            return;
        }
    });
}

} // namespace qinglan::app
