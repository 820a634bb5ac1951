#pragma once

#include "PeriodTableModel.h"
#include "PlanChoice.h"
#include "backtest/Backtest.h"
#include "backtest/BacktestResultFile.h"
#include "shell/BackgroundJob.h"
#include "shell/WindowChrome.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;
class QThreadPool;

namespace qinglan::app {

struct AppServices;
class FileChooser;
class PlanTableWindow;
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

// A saved result read on a worker: the result, or why it could not be read.
struct LoadedResult
{
    std::optional<backtest::SavedResult> result;
    QString failure;
};

// How one maker's settings would have done over the stored history: the choices of the run
// (remembered in the settings), the run on a worker thread with its progress and cancel, and the
// result as the per-period table, the summary, the per-filter table and the running profit. A
// betting plan (倍投) applies to the periods shown and is worked out again at every change of its
// numbers, without a new run; a result can be saved and opened again.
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
    // The back-test runs started so far (a plan's change starts none).
    int runCount() const { return m_runCount; }

    // A saved result shown as it was saved: its choices in the controls, its report, its plan.
    // Refused (false) for another maker's result.
    bool showResult(const backtest::SavedResult& result);

    // The 倍投 controls as plain values, and the plan they give (nothing when off or wrong).
    PlanChoice planChoice() const;
    void setPlanChoice(const PlanChoice& choice);
    const PlanView& planView() const { return m_planView; }
    // The request the shown report was made with.
    const backtest::BacktestRequest& shownRequest() const { return m_shownRequest; }

    bool isRunning() const { return m_job.isRunning(); }
    // Where the run goes: the shared pool, or one a test holds.
    void useThreadPool(QThreadPool* pool) { m_job.usePool(pool); }
    void setFileChooser(FileChooser* chooser) { m_chooser = chooser; }

signals:
    // A run ended: finished, failed with a message, or cancelled.
    void backtestFinished();
    // An opened result was shown, or refused with a message.
    void resultOpened();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void loadChoices();
    void saveChoices() const;
    void start();
    void cancel();
    void finish(std::optional<BacktestOutcome> outcome);
    void setRunning(bool running);
    void showReport(std::shared_ptr<const backtest::BacktestReport> report,
                    const backtest::BacktestRequest& request);
    void showExtractionHint();
    void showPlanValueHint();
    void switchPlanKind();
    void recomputePlan();
    std::optional<betting::BettingPlan> shownPlan() const;
    QString planSummaryText() const;
    void exportCsv();
    void saveResult();
    void openResult();
    void finishOpening(const LoadedResult& loaded);
    void openPlanTable();
    void applyRequest(const backtest::BacktestRequest& request);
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
    QPushButton* m_saveResult;
    QPushButton* m_openResult;
    QProgressBar* m_progress;
    ToggleButton* m_planOn;
    QComboBox* m_planKind;
    QLabel* m_planValueLabel;
    QLineEdit* m_planValue;
    QSpinBox* m_maxMultiple;
    QSpinBox* m_stopAfter;
    QLineEdit* m_capital;
    QLabel* m_planStatus;
    QLabel* m_planSummary;
    QLabel* m_nextBet;
    QLabel* m_planNote;
    // The numbers of the kinds not in the edit, and the kind whose number is there.
    PlanChoice::Values m_planValues = PlanChoice{}.values;
    betting::PlanKind m_planValueKind = betting::PlanKind::ProfitRate;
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
    backtest::BacktestRequest m_shownRequest;
    backtest::BacktestRequest m_runRequest; // of the run under way
    PlanView m_planView;
    std::optional<betting::BettingPlan> m_plan; // the plan of m_planView.plan
    std::string m_honestText;                   // of the shown report, the same for every plan
    BacktestOutcome m_lastOutcome;
    int m_runCount = 0;
    BackgroundJob<BacktestOutcome> m_job{this};
    BackgroundJob<LoadedResult> m_resultReading{this};
    QPointer<PlanTableWindow> m_planTable;
    FileChooser* m_chooser;
};

// What "回测…" of a maker window does: opens the window's one back-test window for that maker, or
// raises it, with the settings given.
std::function<void(const std::string&)> BacktestOpener(AppServices& services, QWidget* owner,
                                                       backtest::MakerKind kind);

} // namespace qinglan::app
