#pragma once

#include "shell/BackgroundJob.h"
#include "shell/WindowChrome.h"

#include <QList>
#include <QString>

#include <optional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QThreadPool;

namespace qinglan::app {

struct AppServices;
class ToggleButton;

// What the worker hands back: the report, or the text of the failure that stopped it.
struct VerificationOutcome
{
    bool ok = false;
    QString text;
};

// Checks a list of bets against the newest draws of the history: one line per draw (hit or miss),
// the hit rate and the longest runs. The check runs on a worker thread and can be cancelled.
class VerificationWindow : public FramelessWindow
{
    Q_OBJECT

public:
    explicit VerificationWindow(AppServices& services, QWidget* parent = nullptr);
    ~VerificationWindow() override;

    bool isVerifying() const { return m_job.isRunning(); }
    // Where the check runs: the shared pool, or one a test holds so that a check lasts as long as
    // it needs.
    void useThreadPool(QThreadPool* pool) { m_job.usePool(pool); }

signals:
    // The result box holds the finished report, a failure's text, or the cancel note.
    void verificationFinished();

private:
    void verify();
    void finish(std::optional<VerificationOutcome> outcome);
    void cancel();
    void setRunning(bool running);

    AppServices& m_services;
    QList<ToggleButton*> m_positions;
    QComboBox* m_periods;
    QPlainTextEdit* m_bets;
    QLabel* m_betsCount;
    QPushButton* m_verify;
    QPushButton* m_cancel;
    QProgressBar* m_progress;
    QPlainTextEdit* m_result;
    BackgroundJob<VerificationOutcome> m_job{this};
};

} // namespace qinglan::app
