#pragma once

#include "backtest/Backtest.h"
#include "shell/BackgroundJob.h"
#include "shell/WindowChrome.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;
class QThreadPool;

namespace qinglan::app {

struct AppServices;
class FileChooser;
class PeriodTableModel;
class ProfitChart;
class ToggleButton;
class ToggleGroup;

// What the worker hands back: the report, or the text of the failure that stopped it.
struct BacktestOutcome
{
    std::shared_ptr<const backtest::BacktestReport> report;
    QString failure;
    bool cancelled = false; // the worker stopped at the cancel
    int periodsDone = 0;    // the periods the worker had tested when it stopped
};

// How one maker's settings would have done over the stored history: the choices of the run
// (remembered in the settings), the run on a worker thread with its progress and cancel, and the
// result as the per-period table, the summary, the per-filter table and the running profit.
class BacktestWindow : public FramelessWindow
{
    Q_OBJECT

public:
    BacktestWindow(AppServices& services, backtest::MakerKind kind, QWidget* parent = nullptr);
    ~BacktestWindow() override;

    backtest::MakerKind kind() const { return m_kind; }
    // The maker's settings the next run tests, as "保存设置…" writes them.
    void setSettingsJson(const std::string& json);
    const std::string& settingsJson() const { return m_settingsJson; }
    // The run the choices describe, with the settings given.
    backtest::BacktestRequest request() const;
    const backtest::BacktestReport* report() const { return m_report.get(); }
    // How the last run ended, as its worker said.
    const BacktestOutcome& lastOutcome() const { return m_lastOutcome; }

    bool isRunning() const { return m_job.isRunning(); }
    // Where the run goes: the shared pool, or one a test holds.
    void useThreadPool(QThreadPool* pool) { m_job.usePool(pool); }
    void setFileChooser(FileChooser* chooser) { m_chooser = chooser; }

signals:
    // A run ended: finished, failed with a message, or cancelled.
    void backtestFinished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void loadChoices();
    void saveChoices() const;
    void start();
    void cancel();
    void finish(std::optional<BacktestOutcome> outcome);
    void setRunning(bool running);
    void showReport(std::shared_ptr<const backtest::BacktestReport> report);
    void showExtractionHint();
    void exportCsv();
    QString fiveStarDbPath() const;

    AppServices& m_services;
    backtest::MakerKind m_kind;
    std::string m_settingsJson;
    ToggleGroup* m_positions;
    QSpinBox* m_periods;
    ToggleButton* m_refill;
    QDoubleSpinBox* m_cost;
    QSpinBox* m_multiple;
    QDoubleSpinBox* m_prize;
    QDoubleSpinBox* m_groupSixPrize = nullptr;
    QPushButton* m_start;
    QPushButton* m_cancel;
    QPushButton* m_export;
    QProgressBar* m_progress;
    PeriodTableModel* m_periodModel;
    QTableView* m_periodTable;
    bool m_followNewest = true;
    QLabel* m_extractionHint;
    QLabel* m_hindsight;
    std::optional<std::string> m_runHindsight; // the notice of the run under way
    QLabel* m_summary;
    QTableWidget* m_filterTable;
    ProfitChart* m_chart;
    std::shared_ptr<const backtest::BacktestReport> m_report;
    BacktestOutcome m_lastOutcome;
    BackgroundJob<BacktestOutcome> m_job{this};
    FileChooser* m_chooser;
};

// What "回测…" of a maker window does: opens the window's one back-test window for that maker, or
// raises it, with the settings given.
std::function<void(const std::string&)> BacktestOpener(AppServices& services, QWidget* owner,
                                                      backtest::MakerKind kind);

} // namespace qinglan::app
