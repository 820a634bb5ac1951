#pragma once

#include "HistoryDownloadRun.h"
#include "shell/AppServices.h"
#include "shell/WindowChrome.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace qinglan::app {


// 下载历史开奖号: fills the draw history for a chosen number of periods from the results site's
// award pages, day by day. Closing the window cancels a run; the days already read stay stored.
class FrmDownJiangHao : public FramelessWindow
{
    Q_OBJECT

public:
    explicit FrmDownJiangHao(AppServices& services, QWidget* parent = nullptr);
    ~FrmDownJiangHao() override;

    // The run in progress, if any.
    HistoryDownloadRun* run() const { return m_run; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void startDownload();
    void finishDownload();
    void stopDownload(const QString& message);

    AppServices& m_services;
    QComboBox* m_periods;
    QPushButton* m_start;
    QProgressBar* m_progress;
    QLabel* m_day;
    QLabel* m_count;
    QPointer<HistoryDownloadRun> m_run;
};

} // namespace qinglan::app
