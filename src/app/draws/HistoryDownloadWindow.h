#pragma once

#include "HistoryDownloadRun.h"
#include "HistoryImportRun.h"
#include "shell/AppServices.h"
#include "shell/BackgroundJob.h"
#include "shell/WindowChrome.h"

#include <QPointer>

class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;

namespace qinglan::app {

class FileChooser;
class ToggleButton;

// 下载历史开奖号: fills the draw history for a chosen number of periods from the results site's
// award pages, day by day. Closing the window cancels a run; the days already read stay stored.
// 导入奖号… brings in a draw list a player keeps (the file is checked whole first, questions
// about bad lines and conflicts go through the message sink, then one transaction off the
// window's thread); 导出奖号… writes the history as period,draw lines, off the window's thread, as
// the store hands the draws over.
class HistoryDownloadWindow : public FramelessWindow
{
    Q_OBJECT

public:
    explicit HistoryDownloadWindow(AppServices& services, QWidget* parent = nullptr);
    ~HistoryDownloadWindow() override;

    // The run in progress, if any.
    HistoryDownloadRun* run() const { return m_run; }
    HistoryImportRun* importRun() const { return m_import; }
    // 导出奖号… is writing its file.
    bool isExporting() const { return m_export.isRunning(); }
    void useThreadPool(QThreadPool* pool) { m_export.usePool(pool); }
    void setFileChooser(FileChooser* chooser) { m_chooser = chooser; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void startDownload();
    void finishDownload();
    void stopDownload(const QString& message);
    void startImport();
    void importChecked();
    void endImport(const QString& title, const QString& message, MessageIcon icon);
    void cancelImport();
    void exportHistory();
    struct Exported
    {
        std::size_t lines = 0;
        QString failure; // empty when the file was written
    };
    void finishExport(const QString& path, std::optional<Exported> exported);
    void setBusy(bool busy);
    void showChoice();

    AppServices& m_services;
    QComboBox* m_periods;
    ToggleButton* m_byDate;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QPushButton* m_start;
    QProgressBar* m_progress;
    QLabel* m_day;
    QLabel* m_count;
    QPushButton* m_importButton;
    QPushButton* m_exportButton;
    QPushButton* m_cancelButton;
    FileChooser* m_chooser;
    QPointer<HistoryDownloadRun> m_run;
    QPointer<HistoryImportRun> m_import;
    BackgroundJob<Exported> m_export{this};
};

} // namespace qinglan::app
