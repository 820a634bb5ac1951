/*
 * Runs the two background steps of one file import on a BackgroundJob and turns each step's
 * Outcome into one of the signals checked, written or failed. check reads the file under a size
 * limit, parses it against the start time, and compares it with the history through a read-only
 * connection, keeping the parsed file and tally for the window. write stores that kept file with
 * the chosen mode through a writable connection. Each worker lambda receives copies of strings and
 * the time, or the shared file, rather than the run object. The job's progress is passed on as
 * progress.
 */
#include "HistoryImportRun.h"

#include "shell/AppServices.h"
#include "text/BoundedFile.h"

#include <QDir>
#include <QFile>

namespace qinglan::app {

HistoryImportRun::HistoryImportRun(QString file, std::string databasePath, LocalTime now, QObject* parent)
    : QObject(parent), m_fileName(std::move(file)), m_databasePath(std::move(databasePath)), m_now(now)
{
    // The job's progress value is passed on unchanged as this object's progress signal.
    m_job.onProgress([this](int value) { emit progress(value); });
}

HistoryImportRun::~HistoryImportRun()
{
    cancel();
}

// The step under way stops at its next look and says nothing more.
void HistoryImportRun::cancel()
{
    m_job.drop();
}

void HistoryImportRun::check()
{
    // encodeName gives the path in the form the file system expects. The native-separator form is
    // used only for the text of messages.
    const std::string path = QFile::encodeName(m_fileName).toStdString();
    const std::string shown = QDir::toNativeSeparators(m_fileName).toStdString();
    const std::string database = m_databasePath;
    const LocalTime now = m_now;
    m_job.start(
        [path, shown, database, now](JobControl& job) {
            Outcome outcome;
            // This builds a callback that maps done/total onto from..to. With kProgressMaximum at
            // 1000, reading spans 0..500, so 30 of 60 lines gives 0 + 500*30/60 = 250. A total of
            // 0 reports from. The callback returns false once the job is cancelled.
            const auto report = [&job](int from, int to) {
                return [&job, from, to](std::size_t done, std::size_t total) {
                    job.setProgress(from + static_cast<int>(total ? (to - from) * done / total : 0));
                    return !job.cancelled();
                };
            };
            auto bytes = ReadFileBounded(path, kMaxHistoryFileBytes);
            if (!bytes) {
                outcome.error = bytes.error().message;
            } else if (auto read = ReadHistoryFile(std::move(bytes).value(), now, report(0, kProgressMaximum / 2));
                       !read) {
                outcome.error = ImportUnreadableText(shown, read.error().message);
            } else if (auto nothing = NothingToImportText(*read, shown)) {
                outcome.error = std::move(*nothing);
            } else {
                try {
                    ConfigDb db(database, ConfigDb::ReadOnly{});
                    // Check mode works on a read-only connection, so it only counts what a write
                    // would do.
                    outcome.tally = db.importDraws(read->draws, ConfigDb::ImportMode::Check,
                                                   report(kProgressMaximum / 2, kProgressMaximum));
                    // The file is kept only after the tally succeeds, so finish finds both values
                    // set.
                    outcome.file = std::move(read).value();
                } catch (const std::exception& e) {
                    outcome.error = ImportAbortedText(shown, e.what());
                }
            }
            return outcome;
        },
        [this](std::optional<Outcome> outcome) { finish(std::move(outcome), false); });
}

void HistoryImportRun::write(ConfigDb::ImportMode mode)
{
    // Copying the shared_ptr shares the parsed file with the worker rather than copying its draws.
    const std::shared_ptr<const HistoryFile> file = m_file;
    const std::string shown = QDir::toNativeSeparators(m_fileName).toStdString();
    const std::string database = m_databasePath;
    m_job.start(
        [file, shown, database, mode](JobControl& job) {
            Outcome outcome;
            try {
                ConfigDb db(database);
                outcome.tally = db.importDraws(file->draws, mode, [&job](std::size_t done, std::size_t total) {
                    job.setProgress(static_cast<int>(total ? kProgressMaximum * done / total : 0));
                    return !job.cancelled();
                });
                // An empty tally means the progress callback returned false. The stored range is
                // read only after the write has succeeded.
                if (outcome.tally)
                    outcome.range = db.storedRange();
                else
                    outcome.error = ImportAbortedText(shown, "已取消");
            } catch (const std::exception& e) {
                outcome.error = ImportAbortedText(shown, e.what());
            }
            return outcome;
        },
        [this](std::optional<Outcome> outcome) { finish(std::move(outcome), true); });
}

void HistoryImportRun::finish(std::optional<Outcome> outcome, bool writing)
{
    // An empty outcome is reported the same way as a cancel.
    if (!outcome) {
        emit failed(Q(ImportAbortedText(QDir::toNativeSeparators(m_fileName).toStdString(), "已取消")));
        return;
    }
    if (!outcome->error.empty()) {
        emit failed(Q(outcome->error));
        return;
    }
    if (!writing) {
        // Only the check step keeps the file and tally, and file() and checkedTally() read them.
        m_file = std::make_shared<const HistoryFile>(std::move(*outcome->file));
        m_checked = std::move(*outcome->tally);
        emit checked();
        return;
    }
    // The summary uses the file from the check step, the tally from the write, and the stored
    // range read afterwards.
    emit written(Q(ImportSummaryText(*m_file, *outcome->tally, outcome->range, false)));
}

} // namespace qinglan::app
