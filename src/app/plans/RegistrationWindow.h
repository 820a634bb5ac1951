#pragma once

#include "shell/AppServices.h"
#include "shell/WindowChrome.h"

class QLineEdit;
class QPushButton;

namespace qinglan::app {

// Registers a new account with the plan service.
class RegistrationWindow : public FramelessWindow
{
    Q_OBJECT

public:
    explicit RegistrationWindow(AppServices& services, QWidget* parent = nullptr);

signals:
    // The server accepted the account; the login window takes name and password.
    void registered(const QString& account, const QString& password);

private:
    void submit();

    AppServices& m_services;
    QLineEdit* m_account;
    QLineEdit* m_password;
    QLineEdit* m_repeated;
    QPushButton* m_submit;
};

} // namespace qinglan::app
