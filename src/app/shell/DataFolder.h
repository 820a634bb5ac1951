#pragma once

#include <QString>

namespace qinglan::app {

// The data folder, first match wins: the --data-dir option; the environment variable
// QINGLAN_DATA_DIR; a folder Data beside the executable (portable mode); else the platform's
// application data folder.
QString ResolveDataDir(const QString& optionValue, const QString& programDir);

// data.db: the data folder, then Data beside the executable, then the installed share folder.
QString FindFiveStarDb(const QString& dataDir, const QString& programDir);

} // namespace qinglan::app
