#pragma once

#include "shell/AppServices.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qinglan::app {

// Changes the signed-in user's password at the plan service.
class PasswordWindow : public QDialog
{
    Q_OBJECT

public:
    explicit PasswordWindow(AppServices& services, QWidget* parent = nullptr);

private:
    void submit();
    void report(const QString& title, const QString& text, MessageIcon icon);

    AppServices& m_services;
    QLineEdit* m_old;
    QLineEdit* m_new;
    QLineEdit* m_repeated;
    QPushButton* m_submit;
};

} // namespace qinglan::app
