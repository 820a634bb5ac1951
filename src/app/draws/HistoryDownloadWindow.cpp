/*
 * Builds a fixed-size, always-on-top window that runs three kinds of work on the draw history: a
 * day-by-day download over a chosen count of periods or a date range, an import from a text or CSV
 * file, and an export to a CSV file. Only one runs at a time, because each entry point returns
 * early while m_run, m_import or the export job is active. setBusy disables the controls until the
 * matching end handler (finishDownload or stopDownload, endImport, finishExport) resets the
 * progress bar and enables them again. An import passes through HistoryImportRun's check step, the
 * questions in importChecked, and then its write step.
 */
#include "HistoryDownloadWindow.h"

#include "HistoryDownloadRun.h"
#include "draws/HistoryDownload.h"
#include "draws/HistoryImport.h"
#include "draws/HistoryRange.h"
#include "makers/MakerPanels.h"
#include "shell/FileDialogs.h"
#include "shell/SaveSteps.h"
#include "shell/ToggleButton.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

namespace qinglan::app {

HistoryDownloadWindow::HistoryDownloadWindow(AppServices& services, QWidget* parent)
    : FramelessWindow(QString(), Options{false, true}, parent), m_services(services),
      m_periods(new QComboBox), m_byDate(new ToggleButton(QStringLiteral("按日期"), QStringLiteral("byDate"),
                                                          QStringLiteral("按日期"))),
      m_from(new QDateEdit), m_to(new QDateEdit), m_start(new QPushButton(Q(kHistoryStartButton))),
      m_progress(new QProgressBar), m_day(new QLabel), m_count(new QLabel(Q(kHistoryInitialCount))),
      m_importButton(new QPushButton(QStringLiteral("导入奖号…"))),
      m_exportButton(new QPushButton(QStringLiteral("导出奖号…"))),
      m_cancelButton(new QPushButton(QStringLiteral("取消"))), m_chooser(nullptr)
{
    setToolName(Q(kHistoryWindowTitle));
    // One function-local chooser is shared by every window of this type. setFileChooser can swap
    // the pointer, and the window never deletes what it points to.
    static DialogFileChooser platformChooser;
    m_chooser = &platformChooser;
    setObjectName(QStringLiteral("HistoryDownloadWindow"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    auto* caption = new QLabel(Q(kHistoryChoiceCaption));
    caption->setBuddy(m_periods);
    m_periods->setObjectName(QStringLiteral("periodList"));
    m_periods->setAccessibleName(Q(kHistoryChoiceCaption));
    // Each item carries its period count as item data, which startDownload reads back with
    // currentData().toInt().
    for (const int periods : kHistoryPeriodChoices)
        m_periods->addItem(Q(HistoryChoiceText(periods)), periods);
    m_periods->setCurrentIndex(0);
    m_start->setObjectName(QStringLiteral("startButton"));
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setAccessibleName(QStringLiteral("下载进度"));
    // A range of 0..1 at value 0 shows an empty bar while idle. Each run sets its own range, and
    // endImport and finishExport put this one back.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_day->setObjectName(QStringLiteral("dayLabel"));
    // Screen readers read the labels by their text; the accessible description says what it is.
    m_day->setAccessibleDescription(QStringLiteral("正在读取的日期"));
    m_count->setObjectName(QStringLiteral("countLabel"));
    m_count->setAccessibleDescription(QStringLiteral("已读取期数"));
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // By date: the days from one day to another, today at the latest; the period counts stay the
    // default.
    const QDate today = m_services.clock.now().date();
    auto* fromCaption = new QLabel(QStringLiteral("从"));
    auto* toCaption = new QLabel(QStringLiteral("到"));
    fromCaption->setBuddy(m_from);
    toCaption->setBuddy(m_to);
    // Both date edits get the same setup from a list of tuples. The object name is read as Latin-1
    // and the accessible name as UTF-8, and neither edit accepts a day after today.
    for (auto [edit, name, accessible] :
         {std::tuple{m_from, "fromDate", "开始日期"}, std::tuple{m_to, "toDate", "结束日期"}}) {
        edit->setObjectName(QString::fromLatin1(name));
        edit->setAccessibleName(QString::fromUtf8(accessible));
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setMaximumDate(today);
    }
    // The default range is seven days counted inclusively: with today the 12th, it runs from the
    // 6th to the 12th.
    m_from->setDate(today.addDays(-6));
    m_to->setDate(today);

    auto* choice = new QHBoxLayout;
    choice->addWidget(caption);
    choice->addWidget(m_periods, 1);
    choice->addWidget(m_start);
    auto* dates = new QHBoxLayout;
    dates->addWidget(m_byDate);
    dates->addWidget(fromCaption);
    dates->addWidget(m_from, 1);
    dates->addWidget(toCaption);
    dates->addWidget(m_to, 1);
    auto* status = new QHBoxLayout;
    status->addWidget(m_day, 1);
    status->addWidget(m_count, 1);
    m_importButton->setObjectName(QStringLiteral("importButton"));
    m_exportButton->setObjectName(QStringLiteral("exportButton"));
    m_cancelButton->setObjectName(QStringLiteral("cancelImportButton"));
    m_cancelButton->setAccessibleName(QStringLiteral("取消导入"));
    // Shown only while an import runs; startImport shows it and endImport hides it.
    m_cancelButton->hide();
    auto* files = new QHBoxLayout;
    files->addWidget(m_importButton);
    files->addWidget(m_exportButton);
    files->addWidget(m_cancelButton);
    files->addStretch(1);
    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(16, 12, 16, 8);
    layout->addLayout(choice);
    layout->addLayout(dates);
    layout->addWidget(m_progress);
    layout->addLayout(status);
    layout->addLayout(files);
    setFixedSize(340, 215);
    // m_start is enabled at this point, so showChoice enables either the period list or the date
    // edits, whichever matches the toggle's starting state.
    showChoice();

    connect(m_start, &QPushButton::clicked, this, &HistoryDownloadWindow::startDownload);
    // Flipping the toggle switches which inputs are enabled, and it also refreshes today's date as
    // the upper limit.
    connect(m_byDate, &QAbstractButton::toggled, this, &HistoryDownloadWindow::showChoice);
    connect(m_importButton, &QPushButton::clicked, this, &HistoryDownloadWindow::startImport);
    connect(m_exportButton, &QPushButton::clicked, this, &HistoryDownloadWindow::exportHistory);
    connect(m_cancelButton, &QPushButton::clicked, this, &HistoryDownloadWindow::cancelImport);
}

HistoryDownloadWindow::~HistoryDownloadWindow() = default;

void HistoryDownloadWindow::startDownload()
{
    // One run at a time: the controls wait until it ends.
    if (m_run || m_import || m_export.isRunning() || !m_services.planService)
        return;
    const Date today = ToDate(m_services.clock.now().date());
    HistoryRunPlan plan;
    // In date mode PlanHistoryRange checks the from and to dates against today. A rejected range
    // is reported and nothing starts, so the controls stay enabled.
    if (m_byDate->isChecked()) {
        auto range = PlanHistoryRange(ToDate(m_from->date()), ToDate(m_to->date()), today);
        if (!range) {
            m_services.messages.show(this, QStringLiteral("错误"), Q(range.error().message),
                                     MessageIcon::Error);
            return;
        }
        plan = std::move(range).value();
    } else {
        plan = PlanHistoryRun(today, m_periods->currentData().toInt());
    }
    // The bar counts days. dayStarted passes its value straight to setValue, so a plan of 7 days
    // fills the bar over 0..7.
    m_progress->setRange(0, plan.dayCount);
    m_progress->setValue(0);
    setBusy(true);

    // The run is parented to the window. m_run is a QPointer, so it reads null once the run object
    // is destroyed, which the busy guards rely on.
    m_run = new HistoryDownloadRun(*m_services.planService, m_services.configDb.get(), std::move(plan),
                                   m_services.clock, this);
    connect(m_run, &HistoryDownloadRun::dayStarted, m_progress, &QProgressBar::setValue);
    connect(m_run, &HistoryDownloadRun::dayAnswered, m_day, &QLabel::setText);
    connect(m_run, &HistoryDownloadRun::countChanged, m_count, &QLabel::setText);
    // A finished run closes the window. A failed run goes to stopDownload, which keeps the window
    // open.
    connect(m_run, &HistoryDownloadRun::finished, this, &HistoryDownloadWindow::finishDownload);
    connect(m_run, &HistoryDownloadRun::failed, this, &HistoryDownloadWindow::stopDownload);
    m_run->start();
}

void HistoryDownloadWindow::finishDownload()
{
    // The window stays above all others; it steps aside for its message and then closes.
    hide();
    // Every day of the run is named that was not stored, with why.
    const auto& leftOut = m_run->leftOut();
    // The window is hidden, so its parent carries the message. The icon becomes a warning as soon
    // as any day was left out.
    m_services.messages.show(parentWidget(), Q(kHistoryDoneTitle),
                             Q(DownloadEndText(m_run->plan().days.size(), leftOut)),
                             leftOut.empty() ? MessageIcon::Information : MessageIcon::Warning);
    // m_run is still set here, so closeEvent calls cancel on a run that has already finished.
    close();
}

void HistoryDownloadWindow::stopDownload(const QString& message)
{
    // The window stays, so that the user can try again once the store is writable.
    m_services.messages.show(this, QStringLiteral("错误"), message, MessageIcon::Error);
    // This handler runs from the run's own failed signal, so the run is deleted later from the
    // event loop rather than during its emission.
    if (m_run)
        m_run->deleteLater();
    m_run = nullptr;
    setBusy(false);
}

void HistoryDownloadWindow::showChoice()
{
    const bool byDate = m_byDate->isChecked();
    // The start button's enabled state serves as the idle flag. setBusy sets it before calling
    // here.
    const bool idle = m_start->isEnabled();
    // Today moves on while the window stays open.
    const QDate today = m_services.clock.now().date();
    m_from->setMaximumDate(today);
    m_to->setMaximumDate(today);
    // Nothing is editable while busy. When idle, only the inputs of the active mode are enabled.
    m_periods->setEnabled(idle && !byDate);
    m_from->setEnabled(idle && byDate);
    m_to->setEnabled(idle && byDate);
}

void HistoryDownloadWindow::setBusy(bool busy)
{
    // Order matters here: m_start and m_byDate must be updated before showChoice reads m_start.
    m_start->setEnabled(!busy);
    m_byDate->setEnabled(!busy);
    showChoice();
    m_importButton->setEnabled(!busy);
    m_exportButton->setEnabled(!busy);
}

void HistoryDownloadWindow::startImport()
{
    // Same single-run guard as the download. Import depends on the database rather than the plan
    // service, and the missing database is reported below.
    if (m_run || m_import || m_export.isRunning())
        return;
    if (!m_services.configDb) {
        m_services.messages.show(this, QStringLiteral("错误"),
                                 QStringLiteral("数据库未能打开，无法导入奖号。"), MessageIcon::Error);
        return;
    }
    const QString path =
        m_chooser->openFileName(this, QStringLiteral("导入奖号"), ExportFolder(m_services.dataDir),
                                QStringLiteral("奖号文件 (*.txt *.csv);;所有文件 (*)"));
    // An empty path means the dialog was cancelled. A path that RefuseDatabaseFile rejects also
    // ends here, before anything turns busy.
    if (path.isEmpty() || RefuseDatabaseFile(this, m_services.messages, path, m_services.dataDir))
        return;
    setBusy(true);
    m_cancelButton->show();
    // Each import step reports 0..kProgressMaximum, so importChecked restarts the bar at 0 before
    // the write step.
    m_progress->setRange(0, HistoryImportRun::kProgressMaximum);
    m_progress->setValue(0);
    m_day->setText(QStringLiteral("正在检查文件…"));
    // The run receives the database path rather than a connection, together with the clock time at
    // the start of the import.
    m_import = new HistoryImportRun(path, m_services.configDb->db().path(),
                                    ToLocalTime(m_services.clock.now()), this);
    connect(m_import, &HistoryImportRun::progress, m_progress, &QProgressBar::setValue);
    connect(m_import, &HistoryImportRun::checked, this, &HistoryDownloadWindow::importChecked);
    // Success and failure both end through endImport. They differ only in title and icon.
    connect(m_import, &HistoryImportRun::written, this, [this](const QString& summary) {
        endImport(QStringLiteral("导入奖号"), summary, MessageIcon::Information);
    });
    connect(m_import, &HistoryImportRun::failed, this, [this](const QString& message) {
        endImport(QStringLiteral("错误"), message, MessageIcon::Error);
    });
    // Checking runs off the window's thread. importChecked is called once checked is emitted.
    m_import->check();
}

// The file is read and compared; nothing is written until the user has answered.
void HistoryDownloadWindow::importChecked()
{
    const HistoryFile& file = m_import->file();
    const QString name = QDir::toNativeSeparators(m_import->fileName());
    // Lines with errors need a yes before anything is written. A no ends the import with the
    // history unchanged.
    if (file.hasBadLines()) {
        // The report qinglan-tool import-history --check prints, then the question.
        const QString question =
            QStringLiteral(
                "%1：\n%2\n\n%1 中有 %3 行有误：跳过这些行，导入其余的奖号吗？选“否”则不写入任何奖号。")
                .arg(name)
                .arg(Q(ImportSummaryText(file, m_import->checkedTally(), m_services.configDb->storedRange(),
                                         true)))
                .arg(file.badLineCount);
        if (!m_services.messages.ask(this, QStringLiteral("导入奖号"), question, MessageIcon::Question)) {
            endImport(QStringLiteral("导入奖号"), QStringLiteral("未导入 %1，历史奖号保持原样。").arg(name),
                      MessageIcon::Information);
            return;
        }
    }
    // Conflicting periods keep their stored draws unless the user answers yes below, which
    // switches the mode to replace.
    auto mode = ConfigDb::ImportMode::KeepConflicts;
    const auto& conflicts = m_import->checkedTally().conflicts;
    if (!conflicts.empty()) {
        QString list;
        // Only the first kBadLinesNamed conflicts are listed. For example, with a limit of 10 and
        // 12 conflicts, 10 lines are listed and then the note 另有 2 期冲突 is added.
        const std::size_t named = std::min(conflicts.size(), kBadLinesNamed);
        for (std::size_t i = 0; i < named; ++i)
            list += Q(conflicts[i].period + "，" + conflicts[i].stored + "，" + conflicts[i].inFile) + '\n';
        if (conflicts.size() > named)
            list += QStringLiteral("另有 %1 期冲突。\n").arg(conflicts.size() - named);
        const QString question =
            QStringLiteral("%1 中有 %2 期与已存的开奖号不同（期号，已存的开奖号，文件中的开奖号）：\n%3"
                           "用文件中的开奖号替换它们吗？选“否”则保留已存的开奖号。")
                .arg(name)
                .arg(conflicts.size())
                .arg(list);
        if (m_services.messages.ask(this, QStringLiteral("导入奖号"), question, MessageIcon::Question))
            mode = ConfigDb::ImportMode::ReplaceConflicts;
    }
    if (!m_import)
        return; // the window was closed while a question was open
    m_day->setText(QStringLiteral("正在导入…"));
    // The write step reports its own 0..kProgressMaximum, so the bar starts over.
    m_progress->setValue(0);
    m_import->write(mode);
}

void HistoryDownloadWindow::endImport(const QString& title, const QString& message, MessageIcon icon)
{
    // endImport is reached from the run's signals, so the run is deleted from the event loop. The
    // controls are reset before the message, so the window is already idle while the message is
    // shown.
    if (m_import)
        m_import->deleteLater();
    m_import = nullptr;
    m_cancelButton->hide();
    m_day->clear();
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    setBusy(false);
    m_services.messages.show(this, title, message, icon);
}

void HistoryDownloadWindow::cancelImport()
{
    if (!m_import)
        return;
    // The name is read first, because endImport clears m_import.
    const QString name = QDir::toNativeSeparators(m_import->fileName());
    // A write stopped here rolls back whole in the worker.
    m_import->cancel();
    endImport(QStringLiteral("导入奖号"), Q(ImportAbortedText(name.toStdString(), "已取消")),
              MessageIcon::Information);
}

void HistoryDownloadWindow::exportHistory()
{
    // Unlike import, a missing database simply ignores the click, with no message.
    if (m_run || m_import || m_export.isRunning() || !m_services.configDb)
        return;
    const QString path = m_chooser->saveFileName(
        this, QStringLiteral("导出奖号"),
        QDir(ExportFolder(m_services.dataDir)).filePath(QStringLiteral("历史奖号.csv")),
        QStringLiteral("CSV 文件 (*.csv)"));
    if (path.isEmpty() || RefuseDatabaseFile(this, m_services.messages, path, m_services.dataDir))
        return;
    // Progress is scaled to 1000 steps, whatever the number of stored draws.
    constexpr int kSteps = 1000;
    setBusy(true);
    m_day->setText(QStringLiteral("正在导出…"));
    m_progress->setRange(0, kSteps);
    m_progress->setValue(0);
    m_export.onProgress([this](int value) { m_progress->setValue(value); });
    // Written beside the target and renamed over it, as the store hands the draws over on a
    // connection of the worker's own: a failure never leaves half a file, and the history is never
    // held whole.
    m_export.start(
        [database = m_services.configDb->db().path(), path](JobControl& job) {
            Exported exported;
            try {
                ConfigDb db(database, ConfigDb::ReadOnly{});
                const std::size_t total = db.storedRange().count;
                QSaveFile file(path);
                // step wraps each boolean result and keeps a failure text that is read back when a
                // call fails.
                SaveSteps step;
                if (!step(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))) {
                    exported.failure = step.failure();
                    return exported;
                }
                auto cursor = db.drawsBetweenCursor("", "");
                const auto lines = WriteHistoryExport(
                    cursor,
                    [&file, &step](std::string_view piece) {
                        return step(file.write(piece.data(), static_cast<qint64>(piece.size())) ==
                                    static_cast<qint64>(piece.size()));
                    },
                    [&job, total](std::size_t read) {
                        // For example, 4000 stored draws with 1000 read gives 1000*1000/4000 =
                        // 250. read is capped at total, and a total of 0 reports 0 instead of
                        // dividing. Returning false stops the writer once the job is cancelled.
                        job.setProgress(total == 0 ? 0 : static_cast<int>(kSteps * std::min(read, total) / total));
                        return !job.cancelled();
                    });
                // No line count means the writer was stopped, either by a cancel or by a failed
                // write. cancelWriting discards the file being written, so the target stays as it
                // was.
                if (!lines) {
                    exported.failure = job.cancelled() ? QStringLiteral("已取消") : step.failure();
                    file.cancelWriting();
                } else if (!step(file.commit())) {
                    exported.failure = step.failure();
                } else {
                    exported.lines = *lines;
                }
            } catch (const std::exception& e) {
                exported.failure = QString::fromUtf8(e.what());
            }
            return exported;
        },
        [this, path](std::optional<Exported> exported) { finishExport(path, std::move(exported)); });
}

void HistoryDownloadWindow::finishExport(const QString& path, std::optional<Exported> exported)
{
    // The bar and label are reset before any message, so the window is idle while the message is
    // open.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_day->clear();
    setBusy(false);
    if (!exported || !exported->failure.isEmpty()) {
        m_services.messages.show(this, QStringLiteral("错误"),
                                 QStringLiteral("无法写入文件 %1：%2")
                                     .arg(QDir::toNativeSeparators(path),
                                          exported ? exported->failure : QStringLiteral("写入中断。")),
                                 MessageIcon::Error);
        return;
    }
    m_services.messages.show(this, QStringLiteral("导出奖号"),
                             QStringLiteral("已导出 %1 期到 %2。")
                                 .arg(static_cast<qulonglong>(exported->lines))
                                 .arg(QDir::toNativeSeparators(path)),
                             MessageIcon::Information);
}

void HistoryDownloadWindow::closeEvent(QCloseEvent* event)
{
    // Days are written whole, one transaction each, so stopping here leaves no day half-written.
    if (m_run)
        m_run->cancel();
    // An import stopped here is rolled back whole.
    if (m_import)
        m_import->cancel();
    // Only a download or an import is cancelled above. The base class then handles the close.
    FramelessWindow::closeEvent(event);
}

} // namespace qinglan::app
