#pragma once

#include <QDate>
#include <QString>

#include <memory>

class QLockFile;

namespace qinglan {
class ConfigDb;
}

namespace qinglan::app {

// The data folder, first match wins: the --data-dir option; the environment variable
// QINGLAN_DATA_DIR; a folder Data beside the executable (portable mode); else the platform's
// application data folder.
QString ResolveDataDir(const QString& optionValue, const QString& programDir);

// data.db: the data folder, then Data beside the executable, then the installed share folder.
QString FindFiveStarDb(const QString& dataDir, const QString& programDir);

class MessageSink;

// Creates the data folder when it is missing. When it cannot be made, a box titled "错误" names
// the folder and the reason, and the answer is false: the program cannot run without it.
bool EnsureDataDir(const QString& dataDir, MessageSink& messages);

// One instance per data folder: the held lock, or null after the warning "程序已经在运行！" when
// another run holds it. A lock left behind by a run that crashed is taken over.
std::unique_ptr<QLockFile> LockDataDir(const QString& dataDir, MessageSink& messages);

// Opens Config.db in the data folder for the run and checks it (PRAGMA quick_check). A damaged
// file is named in a message that offers to move it aside (kept beside it, renamed with the date)
// and to start with a new one. Null when no database could be opened; every failure has been
// shown.
std::unique_ptr<ConfigDb> OpenConfigDb(const QString& dataDir, MessageSink& messages, const QDate& today);

// The name a damaged Config.db is kept under: "Config.damaged-yyyy-MM-dd.db", with "-2", "-3" …
// before ".db" when that name is taken.
QString DamagedDbName(const QString& dataDir, const QDate& today);

} // namespace qinglan::app
