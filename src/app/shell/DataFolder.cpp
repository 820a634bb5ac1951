#include "DataFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qinglan::app {

QString ResolveDataDir(const QString& optionValue, const QString& programDir)
{
    if (!optionValue.isEmpty())
        return QDir(optionValue).absolutePath();
    const QString fromEnvironment = qEnvironmentVariable("QINGLAN_DATA_DIR");
    if (!fromEnvironment.isEmpty())
        return QDir(fromEnvironment).absolutePath();
    const QString portable = QDir(programDir).filePath(QStringLiteral("Data"));
    if (QFileInfo(portable).isDir())
        return portable;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString FindFiveStarDb(const QString& dataDir, const QString& programDir)
{
    const QStringList candidates = {
        QDir(dataDir).filePath(QStringLiteral("data.db")),
        QDir(programDir).filePath(QStringLiteral("Data/data.db")),
        QDir(programDir).filePath(QStringLiteral("../share/qinglan/data.db")),
    };
    for (const auto& candidate : candidates) {
        if (QFileInfo::exists(candidate))
            return QDir::cleanPath(candidate);
    }
    return candidates.first();
}

} // namespace qinglan::app
