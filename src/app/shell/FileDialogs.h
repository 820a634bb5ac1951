#pragma once

#include <QString>

class QWidget;

namespace qinglan::app {

class MessageSink;

// How a window asks for a file; tests give fixed answers so that nothing blocks.
class FileChooser
{
public:
    virtual ~FileChooser() = default;
    // An empty text when the user cancels.
    virtual QString saveFileName(QWidget* parent, const QString& title, const QString& suggested,
                                 const QString& filter) = 0;
    virtual QString openFileName(QWidget* parent, const QString& title, const QString& folder,
                                 const QString& filter) = 0;
};

// Qt's own file dialogs. They list a folder by the files' names and never open a file to guess
// its type: a process that opens and closes any descriptor of the database file loses SQLite's
// locks on it, and a second process would then believe the database unused.
class DialogFileChooser : public FileChooser
{
public:
    QString saveFileName(QWidget* parent, const QString& title, const QString& suggested,
                         const QString& filter) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& folder,
                         const QString& filter) override;
};

// The folder where exports are suggested, exports/ of the data folder (created when missing);
// never the folder that holds the database.
QString ExportFolder(const QString& dataDir);

// True when `path` is one of the database's own files in the data folder (Config.db, its log,
// its index, its journal, the program's lock), found by name and by identity, so that a link or
// another spelling of the same file counts too. Nothing is opened to tell.
bool IsDatabaseFile(const QString& path, const QString& dataDir);

// Says so and gives true when `path` is one of the database's own files: no window reads, writes
// or replaces those.
bool RefuseDatabaseFile(QWidget* parent, MessageSink& messages, const QString& path, const QString& dataDir);

} // namespace qinglan::app
