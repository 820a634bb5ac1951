#pragma once

#include "draws/HistoryDraw.h"
#include "draws/TrendChart.h"
#include "draws/TrendChartModel.h"
#include "shell/BackgroundJob.h"
#include "shell/StatusLine.h"
#include "shell/WindowChrome.h"

#include <QString>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTabBar;
class QThreadPool;

namespace qinglan::app {

struct AppServices;
class FileChooser;
class ToggleButton;
class TrendChartView;

// What a worker of the trend chart hands back: the tables of the choice it built and how many
// draws are stored, or why it could not.
struct TrendChartBuild
{
    std::size_t storedDraws = 0;
    std::vector<TrendTable> tables;
    TrendChartChoice choice;
    QString failure;
};

// The trend chart (走势图): the newest draws with each position's digits (号码) or classes (形态),
// the drawn one marked, the others' omissions counted over the whole stored history, and the
// statistics of the rows shown. Off the window's thread, every build walks the stored history
// oldest first and keeps only the rows it shows: another period count or tab reads it again,
// another position or toggle only repaints.
class TrendChartWindow : public FramelessWindow
{
    Q_OBJECT

public:
    explicit TrendChartWindow(AppServices& services, QWidget* parent = nullptr);
    ~TrendChartWindow() override;

    const TrendChartModel& model() const { return *m_model; }
    TrendChartView* chart() const { return m_chart; }
    // The choice the controls describe.
    TrendChartChoice choice() const;
    // Reading the history or building the tables is under way.
    bool isBusy() const { return m_job.isRunning(); }
    bool isSaving() const { return m_saveJob.isRunning(); }

    void useThreadPool(QThreadPool* pool);
    void setFileChooser(FileChooser* chooser) { m_chooser = chooser; }

    // Reads the history anew ("刷新").
    void reload();

    // The title line of an exported image: what it shows, the periods and when it was made.
    QString imageTitle() const;
    // The most pixels an exported image may have; a larger chart is refused with a message.
    static constexpr qint64 kMostImagePixels = 32'000'000;

signals:
    // New tables are in the chart, or the reading failed (the status line says which).
    void chartUpdated();
    // "导出图片…" wrote its file (true) or failed with a message (false).
    void imageExported(bool written);

private:
    void build();
    void showBuild(TrendChartBuild result);
    void choiceChanged();
    void saveChoices() const;
    void exportImage();
    void showSummary();

    AppServices& m_services;
    TrendChartModel* m_model;
    TrendChartView* m_chart;
    QComboBox* m_periods;
    QComboBox* m_position;
    ToggleButton* m_omissions;
    ToggleButton* m_lines;
    QTabBar* m_tabs;
    QPushButton* m_exportButton;
    StatusLine* m_status;
    FileChooser* m_chooser;
    bool m_read = false;       // a build has come back
    std::size_t m_storedDraws = 0;
    QString m_summary;
    BackgroundJob<TrendChartBuild> m_job{this};
    BackgroundJob<QString> m_saveJob{this};
};

} // namespace qinglan::app
