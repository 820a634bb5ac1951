#include "DataFolder.h"

#include "MessageSink.h"

#include "ConfigDb.h"
#include "text/TextUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <cstdio>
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

std::unique_ptr<QLockFile> LockDataDir(const QString& dataDir, MessageSink& messages)
{
    auto lock = std::make_unique<QLockFile>(QDir(dataDir).filePath(QStringLiteral("qinglan.lock")));
    // Only a lock whose process is gone is stale, however long a run has held it.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return lock;
    // Said on the terminal too, where a second start from a shell or a script is seen at once.
    std::fputs("qinglan: 程序已经在运行！\n", stderr);
    std::fflush(stderr);
    messages.show(nullptr, QCoreApplication::applicationName(), QStringLiteral("程序已经在运行！"), MessageIcon::Warning);
    return nullptr;
}

QString DamagedDbName(const QString& dataDir, const QDate& today)
{
    const QString stem = QStringLiteral("Config.damaged-") + today.toString(QStringLiteral("yyyy-MM-dd"));
    QString name = stem + QStringLiteral(".db");
    for (int n = 2; QFileInfo::exists(QDir(dataDir).filePath(name)); ++n)
        name = stem + QStringLiteral("-%1.db").arg(n);
    return name;
}

namespace {

// What an integrity check found is quoted this far in the question.
constexpr std::size_t kMaxProblemChars = 300;

// Moves the database and its write-ahead log aside; the shared-memory index is rebuilt by SQLite.
bool MoveAside(const QString& dataDir, const QString& asideName, QString& reason)
{
    const QDir dir(dataDir);
    const QString path = dir.filePath(QStringLiteral("Config.db"));
    QFile file(path);
    if (!file.rename(dir.filePath(asideName))) {
        reason = file.errorString();
        return false;
    }
    if (QFileInfo::exists(path + QStringLiteral("-wal")))
        QFile::rename(path + QStringLiteral("-wal"), dir.filePath(asideName) + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    return true;
}

} // namespace

std::unique_ptr<ConfigDb> OpenConfigDb(const QString& dataDir, MessageSink& messages, const QDate& today)
{
    const QString path = QDir(dataDir).filePath(QStringLiteral("Config.db"));
    const std::string file = path.toStdString();
    std::unique_ptr<ConfigDb> db;
    QString problem;
    try {
        db = std::make_unique<ConfigDb>(file);
        if (const std::string found = db->integrityProblem(); !found.empty())
            problem = QString::fromStdString(ElideForDisplay(found, kMaxProblemChars)); // short enough for a box
    } catch (const StoreError& e) {
        if (!e.damaged()) {
            messages.show(nullptr, QStringLiteral("提示"), QString::fromUtf8(e.what()), MessageIcon::Error);
            return db;
        }
        db.reset();
        problem = QString::fromUtf8(e.what());
    }
    if (problem.isEmpty())
        return db;

    const QString native = QDir::toNativeSeparators(path);
    const QString aside = DamagedDbName(dataDir, today);
    const QString question =
        QStringLiteral("数据库文件 %1 已损坏：\n%2\n\n是否把它改名为 %3 保留在原文件夹中，并新建一个数据库？\n"
                       "新数据库中没有以前的开奖号和方案。")
            .arg(native, problem, aside);
    if (!messages.ask(nullptr, QStringLiteral("数据库已损坏"), question, MessageIcon::Warning))
        return db;
    db.reset();
    QString reason;
    if (!MoveAside(dataDir, aside, reason)) {
        messages.show(nullptr, QStringLiteral("错误"),
                      QStringLiteral("无法把数据库文件 %1 改名为 %2：%3").arg(native, aside, reason), MessageIcon::Error);
        return db;
    }
    try {
        db = std::make_unique<ConfigDb>(file);
    } catch (const StoreError& e) {
        messages.show(nullptr, QStringLiteral("错误"), QString::fromUtf8(e.what()), MessageIcon::Error);
    }
    return db;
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
