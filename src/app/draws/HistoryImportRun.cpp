#include "HistoryImportRun.h"

#include "shell/AppServices.h"
#include "text/BoundedFile.h"

#include <QDir>
#include <QFile>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

namespace qinglan::app {

HistoryImportRun::HistoryImportRun(QString file, std::string databasePath, QObject* parent)
    : QObject(parent), m_fileName(std::move(file)), m_databasePath(std::move(databasePath))
{
}

HistoryImportRun::~HistoryImportRun()
{
    cancel();
}

void HistoryImportRun::cancel()
{
    if (!m_watcher)
        return;
    m_watcher->disconnect(this);
    m_watcher->cancel();
    m_watcher->deleteLater();
    m_watcher = nullptr;
}

void HistoryImportRun::check()
{
    const std::string path = QFile::encodeName(m_fileName).toStdString();
    const std::string shown = QDir::toNativeSeparators(m_fileName).toStdString();
    const std::string database = m_databasePath;
    watch(QtConcurrent::run([path, shown, database](QPromise<Outcome>& promise) {
              Outcome outcome;
              const auto report = [&promise](int from, int to) {
                  return [&promise, from, to](std::size_t done, std::size_t total) {
                      promise.setProgressValue(from + static_cast<int>(total ? (to - from) * done / total : 0));
                      return !promise.isCanceled();
                  };
              };
              const auto bytes = ReadFileBounded(path, kMaxHistoryFileBytes);
              if (!bytes) {
                  outcome.error = bytes.error().message;
              } else if (auto read = ReadHistoryFile(*bytes, report(0, kProgressMaximum / 2)); !read) {
                  outcome.error = ImportUnreadableText(shown, read.error().message);
              } else {
                  try {
                      ConfigDb db(database, ConfigDb::ReadOnly{});
                      outcome.tally = db.importDraws(read->draws, ConfigDb::ImportMode::Check,
                                                     report(kProgressMaximum / 2, kProgressMaximum));
                      outcome.file = std::move(read).value();
                  } catch (const std::exception& e) {
                      outcome.error = ImportAbortedText(shown, e.what());
                  }
              }
              promise.addResult(std::move(outcome));
          }),
          false);
}

void HistoryImportRun::write(ConfigDb::ImportMode mode)
{
    const std::vector<ImportedDraw> draws = m_file.draws;
    const std::string shown = QDir::toNativeSeparators(m_fileName).toStdString();
    const std::string database = m_databasePath;
    watch(QtConcurrent::run([draws, shown, database, mode](QPromise<Outcome>& promise) {
              Outcome outcome;
              try {
                  ConfigDb db(database);
                  outcome.tally = db.importDraws(draws, mode, [&promise](std::size_t done, std::size_t total) {
                      promise.setProgressValue(static_cast<int>(total ? kProgressMaximum * done / total : 0));
                      return !promise.isCanceled();
                  });
                  if (outcome.tally)
                      outcome.range = db.storedRange();
                  else
                      outcome.error = ImportAbortedText(shown, "已取消");
              } catch (const std::exception& e) {
                  outcome.error = ImportAbortedText(shown, e.what());
              }
              promise.addResult(std::move(outcome));
          }),
          true);
}

void HistoryImportRun::watch(QFuture<Outcome> future, bool writing)
{
    cancel();
    m_watcher = new QFutureWatcher<Outcome>(this);
    connect(m_watcher, &QFutureWatcherBase::progressValueChanged, this, &HistoryImportRun::progress);
    connect(m_watcher, &QFutureWatcherBase::finished, this, [this, writing] {
        auto* watcher = m_watcher;
        m_watcher = nullptr;
        watcher->deleteLater();
        if (watcher->future().resultCount() == 0) {
            emit failed(Q(ImportAbortedText(QDir::toNativeSeparators(m_fileName).toStdString(), "已取消")));
            return;
        }
        Outcome outcome = watcher->future().takeResult();
        if (!outcome.error.empty()) {
            emit failed(Q(outcome.error));
            return;
        }
        if (!writing) {
            m_file = std::move(*outcome.file);
            m_checked = std::move(*outcome.tally);
            emit checked();
            return;
        }
        emit written(Q(ImportSummaryText(m_file, *outcome.tally, outcome.range, false)));
    });
    m_watcher->setFuture(future);
}

} // namespace qinglan::app
