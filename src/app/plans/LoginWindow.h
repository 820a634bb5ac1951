#pragma once

#include "shell/AppServices.h"
#include "shell/WindowChrome.h"

#include <QPointer>

class QLineEdit;
class QPushButton;
class QLabel;
class QProgressBar;
class QTimer;
class QFrame;

namespace qinglan::app {

class RegistrationWindow;

// The first window of every run: downloads the notice file, counts five connecting seconds, asks
// for a newer version (handing over to the updater) and signs the user in.
class LoginWindow : public FramelessWindow
{
    Q_OBJECT

public:
    explicit LoginWindow(AppServices& services, QWidget* parent = nullptr);
    ~LoginWindow() override;

    // Puts an account into the boxes, as a successful registration does.
    void fillAccount(const QString& account, const QString& password);

signals:
    // The login succeeded; CurrentUser is set. The receiver shows the main window; the login
    // window closes itself right after.
    void signedIn();
    // The updater has been started; the program is to end.
    void handedOverToUpdater();

private:
    void startReadmeDownload();
    void onConnectTick();
    void becomeReady();
    void runVersionCheck();
    void onVersionReply(const QString& reply);
    void startUpdater(const QString& serverVersion);
    void login();
    void openRegistration();

    AppServices& m_services;
    QLineEdit* m_account;
    QLineEdit* m_password;
    QPushButton* m_loginButton;
    QPushButton* m_exitButton;
    QLabel* m_status;
    QProgressBar* m_progress;
    QFrame* m_separatorTop;
    QFrame* m_separatorBottom;
    QTimer* m_connectTimer;
    int m_connectTicks = 0;
    bool m_welcomeShown = false;
    bool m_handingOver = false;
    bool m_loginPending = false;
    QPointer<RegistrationWindow> m_registration;
};

} // namespace qinglan::app
