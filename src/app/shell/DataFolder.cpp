#include "DataFolder.h"

#include "MessageSink.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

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

bool EnsureDataDir(const QString& dataDir, MessageSink& messages)
{
    std::error_code error;
    const std::filesystem::path path(dataDir.toStdString());
    std::filesystem::create_directories(path, error);
    if (!error && std::filesystem::is_directory(path, error))
        return true;
    const QString reason = error ? QString::fromLocal8Bit(error.message().c_str()) : QStringLiteral("不是文件夹");
    messages.show(nullptr, QStringLiteral("错误"),
                  QStringLiteral("无法创建数据文件夹：%1\n原因：%2").arg(QDir::toNativeSeparators(dataDir), reason),
                  MessageIcon::Error);
    return false;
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
