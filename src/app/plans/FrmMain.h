#pragma once

#include "shell/AppServices.h"
#include "shell/WindowChrome.h"

class QLabel;

namespace qinglan::app {

// The main window: who is signed in, and the way to the account's password.
class FrmMain : public FramelessWindow
{
    Q_OBJECT

public:
    explicit FrmMain(AppServices& services, QWidget* parent = nullptr);

    void openPasswordWindow();

private:
    AppServices& m_services;
    QLabel* m_userLabel;
};

} // namespace qinglan::app
