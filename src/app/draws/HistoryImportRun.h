#pragma once

#include "ConfigDb.h"
#include "draws/HistoryImport.h"
#include "shell/BackgroundJob.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <string>

namespace qinglan::app {

// One import of a draw list into the program's history, off the window's thread in two steps:
// check() reads the whole file and compares it with the history, written nothing; then, once the
// window has asked its questions, write() stores it in one transaction through a connection of its
// own to the program's database. cancel() (or destroying the run) stops either step; a write
// stopped halfway is rolled back whole.
class HistoryImportRun : public QObject
{
    Q_OBJECT

public:
    // `now` is the program's clock when the import starts: a period not drawn by then is a bad line.
    HistoryImportRun(QString file, std::string databasePath, LocalTime now, QObject* parent = nullptr);
    ~HistoryImportRun() override;

    void check();
    void write(ConfigDb::ImportMode mode);
    void cancel();

    // After checked(): the file as read and what it would do to the history.
    const HistoryFile& file() const { return *m_file; }
    const ImportTally& checkedTally() const { return m_checked; }
    const QString& fileName() const { return m_fileName; }

    static constexpr int kProgressMaximum = 1000;

signals:
    void progress(int value); // 0 … kProgressMaximum within each step
    void checked();
    // The summary the tool prints for the same file.
    void written(const QString& summary);
    // Unreadable file, a file with nothing to import, failed or cancelled write: the text says why
    // and that the history is as it was.
    void failed(const QString& message);

private:
    struct Outcome
    {
        std::optional<HistoryFile> file;
        std::optional<ImportTally> tally;
        StoredRange range;
        std::string error;
    };
    void finish(std::optional<Outcome> outcome, bool writing);

    QString m_fileName;
    std::string m_databasePath;
    LocalTime m_now;
    // Shared with the worker that writes its draws, not copied for it.
    std::shared_ptr<const HistoryFile> m_file = std::make_shared<const HistoryFile>();
    ImportTally m_checked;
    BackgroundJob<Outcome> m_job{this};
};

} // namespace qinglan::app
