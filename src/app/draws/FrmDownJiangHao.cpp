/*
 * Lets the user pick a number of periods and starts one HistoryDownloadRun for it. The run's
 * signals drive the progress bar, the day label and the count label. At the end of a run the
 * window hides, shows its message and closes. A failed run shows the error and gives the controls
 * back for another try. Closing the window cancels a run still going. m_run is a QPointer, so it
 * reads null once the run object is gone.
 */
#include "FrmDownJiangHao.h"

#include "HistoryDownloadRun.h"
#include "draws/HistoryDownload.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace qinglan::app {

FrmDownJiangHao::FrmDownJiangHao(AppServices& services, QWidget* parent)
    : FramelessWindow(Q(kHistoryWindowTitle), Options{false, true}, parent), m_services(services),
      m_periods(new QComboBox), m_start(new QPushButton(Q(kHistoryStartButton))), m_progress(new QProgressBar),
      m_day(new QLabel), m_count(new QLabel(Q(kHistoryInitialCount)))
{
    setObjectName(QStringLiteral("FrmDownJiangHao"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    auto* caption = new QLabel(Q(kHistoryChoiceCaption));
    caption->setBuddy(m_periods);
    m_periods->setObjectName(QStringLiteral("periodList"));
    m_periods->setAccessibleName(Q(kHistoryChoiceCaption));
    for (const int periods : kHistoryPeriodChoices)
        m_periods->addItem(Q(HistoryChoiceText(periods)), periods);
    m_periods->setCurrentIndex(0);
    m_start->setObjectName(QStringLiteral("startButton"));
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setAccessibleName(QStringLiteral("下载进度"));
    // A range of 0..1 at value 0 keeps the bar empty until a run sets the real range.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_day->setObjectName(QStringLiteral("dayLabel"));
    // Screen readers read the labels by their text; the accessible description says what it is.
    m_day->setAccessibleDescription(QStringLiteral("正在读取的日期"));
    m_count->setObjectName(QStringLiteral("countLabel"));
    m_count->setAccessibleDescription(QStringLiteral("已读取期数"));
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* choice = new QHBoxLayout;
    choice->addWidget(caption);
    choice->addWidget(m_periods, 1);
    choice->addWidget(m_start);
    auto* status = new QHBoxLayout;
    status->addWidget(m_day, 1);
    status->addWidget(m_count, 1);
    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(16, 12, 16, 8);
    layout->addLayout(choice);
    layout->addWidget(m_progress);
    layout->addLayout(status);
    setFixedSize(340, 150);

    connect(m_start, &QPushButton::clicked, this, &FrmDownJiangHao::startDownload);
}

FrmDownJiangHao::~FrmDownJiangHao() = default;

void FrmDownJiangHao::startDownload()
{
    // One run at a time: the controls wait until it ends.
    if (m_run || !m_services.planService)
        return;
    const int periods = m_periods->currentData().toInt();
    const Date today = ToDate(m_services.clock.now().date());
    auto plan = PlanHistoryRun(today, periods);
    // The bar counts days: each dayStarted sets it to the plan's progress value for that day.
    m_progress->setRange(0, plan.dayCount);
    m_progress->setValue(0);
    m_start->setEnabled(false);
    m_periods->setEnabled(false);

    // The run is parented to this window, so it is destroyed with it.
    m_run = new HistoryDownloadRun(*m_services.planService, m_services.configDb.get(), std::move(plan), m_services.clock, this);
    connect(m_run, &HistoryDownloadRun::dayStarted, m_progress, &QProgressBar::setValue);
    connect(m_run, &HistoryDownloadRun::dayAnswered, m_day, &QLabel::setText);
    connect(m_run, &HistoryDownloadRun::countChanged, m_count, &QLabel::setText);
    connect(m_run, &HistoryDownloadRun::finished, this, &FrmDownJiangHao::finishDownload);
    connect(m_run, &HistoryDownloadRun::failed, this, &FrmDownJiangHao::stopDownload);
    m_run->start();
}

void FrmDownJiangHao::finishDownload()
{
    // The window stays above all others; it steps aside for its message and then closes.
    hide();
    // The window is hidden, so the message is parented to the window's parent instead.
    m_services.messages.show(parentWidget(), Q(kHistoryDoneTitle), Q(kHistoryDoneMessage), MessageIcon::Information);
    close();
}

void FrmDownJiangHao::stopDownload(const QString& message)
{
    // The window stays, so that the user can try again once the store is writable.
    m_services.messages.show(this, QStringLiteral("错误"), message, MessageIcon::Error);
    // failed is emitted from inside the run's own handler, so it is deleted later rather than
    // while that handler is still running; the run has already cancelled itself.
    if (m_run)
        m_run->deleteLater();
    m_run = nullptr;
    m_start->setEnabled(true);
    m_periods->setEnabled(true);
}

void FrmDownJiangHao::closeEvent(QCloseEvent* event)
{
    // Days are written whole, one transaction each, so stopping here leaves no day half-written.
    if (m_run)
        m_run->cancel();
    FramelessWindow::closeEvent(event);
}

} // namespace qinglan::app
