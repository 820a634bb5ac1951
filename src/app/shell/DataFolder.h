#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

namespace qinglan {
class ConfigDb;
}

namespace qinglan::app {

class MessageSink;

// The data folder, first match wins: the --data-dir option; the environment variable
// QINGLAN_DATA_DIR; a folder Data beside the executable (portable mode); else DefaultDataDir().
QString ResolveDataDir(const QString& optionValue, const QString& programDir);

// Where a Linux user looks for the data: $XDG_DATA_HOME/qinglan (~/.local/share/qinglan).
QString DefaultDataDir();
// Where earlier versions kept it: the folder of organisation "qinglan" and application "qinglan"
// below the same base, ~/.local/share/qinglan/qinglan.
QString EarlierDefaultDataDir();

// Moving the earlier data folder's contents into the present one.
struct DataFolderMove
{
    enum class Outcome
    {
        NothingToMove, // no earlier folder, or the present one already holds Config.db
        Moved,
        Failed // everything is where it was; reason says why
    };
    Outcome outcome = Outcome::NothingToMove;
    QString reason;
    // "old name → name it was given": entries whose names were taken in the present folder.
    QStringList renamed;
    // The move finishes one that an earlier start began and did not end: Config.db is already in
    // the present folder, the rest was still in the earlier one.
    bool resumed = false;
    // After a failure: the entries still in the earlier folder.
    QStringList left;
};

// Moves every entry of oldDir (files, subfolders, hidden ones) into newDir when oldDir exists and
// newDir holds no Config.db; oldDir is removed once it is empty. A move cut short (the program
// ended while it ran) left Config.db in newDir and the rest in oldDir: with no Config.db of its own
// in oldDir, the rest follows, and oldDir's -wal, -shm and -journal, which no longer belong to the
// database beside them, arrive under free names. A name already taken in newDir
// is never overwritten: the arriving entry is kept under a free name beside it ("settings.old.ini").
// Config.db arrives with its -wal, -shm and -journal under their own names: a stray one already
// in newDir belongs to no database there and is the one renamed. When any step fails, every entry
// moved so far is moved back. oldDir may lie inside newDir.
DataFolderMove MoveDataFolderUp(const QString& oldDir, const QString& newDir);

// MoveDataFolderUp, said in a box: what was moved, or why nothing was. Gives the folder this run
// uses: newDir, or oldDir when the move failed (the data there still works; the next start
// tries again). When a move cut short cannot be finished either, the box names what is still in
// oldDir and the run uses newDir, where Config.db is.
QString MoveEarlierDataFolder(const QString& oldDir, const QString& newDir, MessageSink& messages);

// data.db: the data folder, then Data beside the executable, then the installed share folder.
QString FindFiveStarDb(const QString& dataDir, const QString& programDir);

// Creates the data folder when it is missing. When it cannot be made, a box titled "错误" names
// the folder and the reason, and the answer is false: the program cannot run without it.
bool EnsureDataDir(const QString& dataDir, MessageSink& messages);

// Why LockDataDir gave no lock.
enum class DataDirLockRefusal
{
    None,
    Running,    // another run holds the lock
    NotWritable, // the lock file cannot be made or taken over: the folder cannot be written
    BeingWritten // qinglan-tool is writing the folder's store
};

// One instance per data folder: the held lock, or null after the warning "程序已经在运行！" when
// another run holds it, or after an error naming the folder when the lock cannot be made there at
// all (a folder the user may not write; a lock file left by a killed run there is no run), or
// after "另一个程序正在写入开奖历史，请稍后再试。" while qinglan-tool writes the folder's store. A
// lock left behind by a run that crashed is taken over.
std::unique_ptr<QLockFile> LockDataDir(const QString& dataDir, MessageSink& messages,
                                       DataDirLockRefusal* refusal = nullptr);

// Opens Config.db in the data folder for the run and checks it (PRAGMA quick_check). A damaged
// file is named in a message that offers to move it aside (kept beside it, renamed with the date)
// and to start with a new one. Null when no database could be opened; every failure has been
// shown.
std::unique_ptr<ConfigDb> OpenConfigDb(const QString& dataDir, MessageSink& messages, const QDate& today);

// The name a damaged Config.db is kept under: "Config.damaged-yyyy-MM-dd.db", with "-2", "-3" …
// before ".db" when that name is taken.
QString DamagedDbName(const QString& dataDir, const QDate& today);

} // namespace qinglan::app
