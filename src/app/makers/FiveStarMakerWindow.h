#pragma once

#include "FilterControls.h"
#include "MakerPanels.h"
#include "RefillRecorder.h"
#include "draws/PairHistoryWindow.h"
#include "makers/FiveStarMaker.h"
#include "shell/AppServices.h"
#include "shell/BackgroundJob.h"
#include "shell/WindowChrome.h"

#include <QPointer>
#include <array>
#include <memory>

class QLineEdit;

namespace qinglan::app {

// The rows of data.db, read once per run and shared by every generation; null when the file
// cannot be read. Safe to call from any thread.
std::shared_ptr<const makers::FiveStarTable> SharedFiveStarTable(const QString& path);

// The five-star maker. Generation runs on a worker thread: the window stays responsive, closing
// it cancels the work, and the result is written once when it arrives.
class FiveStarMakerWindow : public FramelessWindow
{
    Q_OBJECT

public:
    explicit FiveStarMakerWindow(AppServices& services, QWidget* parent = nullptr);
    ~FiveStarMakerWindow() override;

    makers::FiveStarSettings settings() const;
    void applySettings(const makers::FiveStarSettings& settings);
    ResultPanel* resultPanel() const { return m_result; }
    bool generating() const { return m_job.isRunning(); }
    // The pair history window the "历史" buttons opened last.
    PairHistoryWindow* historyWindow() const { return m_history; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    using Outcome = Result<makers::MakerOutcome>;
    void generate();
    void finished(const Outcome& outcome);
    void cancel();
    void extractPatterns(makers::PatternKind kind, QPlainTextEdit* box, QLineEdit* periods, bool emptyFirst);
    void extractRecentNumbers();
    void loadPairLists(bool sums);
    void openHistory(int showType);
    std::optional<int> periodCount(QLineEdit* periods, const QString& title, MessageIcon icon);
    void message(const QString& text);
    QString fiveStarDbPath() const;

    AppServices& m_services;
    BaseNumberPanel* m_base;
    BankerPanels* m_banker;
    ComboPanel* m_combos;
    ToggleGroup* m_sums;
    ToggleGroup* m_spans;
    ToggleGroup* m_shapes;
    ToggleGroup* m_kinds;
    ToggleGroup* m_repeat;
    QPlainTextEdit* m_road;
    QLineEdit* m_roadPeriods;
    QPlainTextEdit* m_recent;
    QLineEdit* m_recentPeriods;
    std::array<QPlainTextEdit*, 3> m_patterns; // 大小 奇偶 边中
    std::array<QLineEdit*, 3> m_patternPeriods;
    QPlainTextEdit* m_pairSums;
    QLineEdit* m_pairSumPeriods;
    QPlainTextEdit* m_pairDiffs;
    QLineEdit* m_pairDiffPeriods;
    ResultPanel* m_result;
    RefillRecorder* m_refill;
    QPointer<PairHistoryWindow> m_history;
    BackgroundJob<Outcome> m_job{this};
    FilterControls<makers::FiveStarSettings> m_filters; // the controls of the maker's filter table
};

} // namespace qinglan::app
