#pragma once

#include <QString>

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

} // namespace qinglan::app
