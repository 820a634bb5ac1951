#include "DataFolder.h"

#include "MessageSink.h"

#include "ConfigDb.h"
#include "DataFolderLock.h"
#include "text/TextUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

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
    return DefaultDataDir();
}

QString DefaultDataDir()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("qinglan"));
}

QString EarlierDefaultDataDir()
{
    return QDir(DefaultDataDir()).filePath(QStringLiteral("qinglan"));
}

namespace {

const QString kLockFileName = QString::fromLatin1(kDataFolderLockName);
const QString kConfigDbName = QStringLiteral("Config.db");
// SQLite's files beside the database: they belong to the Config.db of their own folder.
const QStringList kConfigDbCompanions = {QStringLiteral("Config.db-wal"), QStringLiteral("Config.db-shm"),
                                         QStringLiteral("Config.db-journal")};
// A box lists this many renamed entries at most.
constexpr int kMostRenamedShown = 10;

std::string NativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Something is at the path, a dangling link included. A path the system cannot even look at
// (a name too long) is free here: renaming to it then fails with the system's reason.
bool Occupied(const QString& path)
{
    std::error_code error;
    const auto type = std::filesystem::symlink_status(NativePath(path), error).type();
    return type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none;
}

// Renames without ever replacing what is at `to`; on failure the reason is the system's.
bool RenameNoReplace(const QString& from, const QString& to, QString& reason)
{
    const std::string source = NativePath(from), target = NativePath(to);
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // A file system without RENAME_NOREPLACE: the check and the rename are then two steps, but
        // both folders are locked by this run.
        if (Occupied(to)) {
            error = EEXIST;
        } else if (std::rename(source.c_str(), target.c_str()) == 0) {
            return true;
        } else {
            error = errno;
        }
    }
    reason = QString::fromLocal8Bit(std::strerror(error));
    return false;
}

// A free name beside a taken one: "settings.ini" → "settings.old.ini", "settings.old-2.ini" …;
// "presets" → "presets.old".
QString FreeName(const QDir& dir, const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    for (int n = 1;; ++n) {
        const QString candidate =
            stem + QStringLiteral(".old") + (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) + suffix;
        if (!Occupied(dir.filePath(candidate)))
            return candidate;
    }
}

} // namespace

DataFolderMove MoveDataFolderUp(const QString& oldDir, const QString& newDir)
{
    DataFolderMove result;
    const QDir from(oldDir), to(newDir);
    if (!QFileInfo(oldDir).isDir())
        return result;
    // With a database of its own the earlier folder is not the rest of a move but the data of an
    // earlier version, which may be using it: it is left alone.
    result.resumed = Occupied(to.filePath(kConfigDbName));
    if (result.resumed && Occupied(from.filePath(kConfigDbName))) {
        result.resumed = false;
        return result;
    }
    const auto fail = [&result, &from](const QString& reason) {
        result.outcome = DataFolderMove::Outcome::Failed;
        result.reason = reason;
        result.renamed.clear();
        result.left =
            from.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        result.left.removeAll(kLockFileName);
        return result;
    };
    std::error_code madeError;
    std::filesystem::create_directories(NativePath(newDir), madeError);
    if (madeError)
        return fail(QString::fromLocal8Bit(madeError.message().c_str()));

    // An earlier version still running on the old folder keeps its files there.
    QLockFile lock(from.filePath(kLockFileName));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        return fail(lock.error() == QLockFile::LockFailedError ? QStringLiteral("另一个正在运行的程序正在使用原来的文件夹")
                                                               : QStringLiteral("无法锁定原来的文件夹"));
    }
    QStringList entries =
        from.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    entries.removeAll(kLockFileName);

    std::vector<std::pair<QString, QString>> done; // from, to: undone in reverse on a failure
    QString reason;
    const auto move = [&done, &reason](const QString& source, const QString& target) {
        if (!RenameNoReplace(source, target, reason))
            return false;
        done.emplace_back(source, target);
        return true;
    };
    bool ok = true;
    if (entries.contains(kConfigDbName)) {
        for (const QString& companion : kConfigDbCompanions) {
            if (!ok || !Occupied(to.filePath(companion)))
                continue;
            const QString aside = FreeName(to, companion);
            ok = move(to.filePath(companion), to.filePath(aside));
            if (ok)
                result.renamed << QDir::toNativeSeparators(to.filePath(companion)) + QStringLiteral(" → ") + aside;
        }
    }
    for (const QString& name : std::as_const(entries)) {
        if (!ok)
            break;
        QString target = name;
        // The database these belonged to has gone ahead; beside it they would be taken for its own.
        if (Occupied(to.filePath(name)) || (result.resumed && kConfigDbCompanions.contains(name))) {
            target = FreeName(to, name);
            result.renamed << QDir::toNativeSeparators(from.filePath(name)) + QStringLiteral(" → ") + target;
        }
        ok = move(from.filePath(name), to.filePath(target));
    }
    if (!ok) {
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            QString ignored;
            RenameNoReplace(it->second, it->first, ignored);
        }
        return fail(reason);
    }
    lock.unlock();
    // Only an empty folder is removed; whatever appeared in it meanwhile stays.
    QDir().rmdir(oldDir);
    result.outcome = done.empty() ? DataFolderMove::Outcome::NothingToMove : DataFolderMove::Outcome::Moved;
    return result;
}

QString MoveEarlierDataFolder(const QString& oldDir, const QString& newDir, MessageSink& messages)
{
    const DataFolderMove move = MoveDataFolderUp(oldDir, newDir);
    const QString oldShown = QDir::toNativeSeparators(oldDir), newShown = QDir::toNativeSeparators(newDir);
    switch (move.outcome) {
    case DataFolderMove::Outcome::NothingToMove:
        return newDir;
    case DataFolderMove::Outcome::Moved: {
        QString text = move.resumed
                           ? QStringLiteral("上次启动时没有移完的数据文件夹已移完：%1 中余下的文件已移到 %2。")
                                 .arg(oldShown, newShown)
                           : QStringLiteral("数据文件夹已从 %1 移到 %2。").arg(oldShown, newShown);
        if (!move.renamed.isEmpty()) {
            QStringList shown = move.renamed.mid(0, kMostRenamedShown);
            if (move.renamed.size() > kMostRenamedShown)
                shown << QStringLiteral("…");
            text += QStringLiteral("\n以下文件或文件夹与同名的一起保留，已改名：\n") + shown.join(QLatin1Char('\n'));
        }
        messages.show(nullptr, QStringLiteral("提示"), text, MessageIcon::Information);
        return newDir;
    }
    case DataFolderMove::Outcome::Failed:
        break;
    }
    if (move.resumed) {
        // Config.db is already in the present folder: the run goes on there, and the user learns
        // which files are still in the earlier one.
        QStringList shown = move.left.mid(0, kMostRenamedShown);
        if (move.left.size() > kMostRenamedShown)
            shown << QStringLiteral("…");
        messages.show(nullptr, QStringLiteral("错误"),
                      QStringLiteral("上次启动时没有移完的数据文件夹仍无法移完：%3\n数据库已在 %2，本次使用它；"
                                     "以下文件或文件夹仍在 %1，下次启动时再试：\n%4")
                          .arg(oldShown, newShown, move.reason, shown.join(QLatin1Char('\n'))),
                      MessageIcon::Error);
        return newDir;
    }
    messages.show(nullptr, QStringLiteral("错误"),
                  QStringLiteral("无法把数据文件夹从 %1 移到 %2：%3\n文件都留在原处，本次仍使用 %1，下次启动时再试。")
                      .arg(oldShown, newShown, move.reason),
                  MessageIcon::Error);
    return oldDir;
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

std::unique_ptr<QLockFile> LockDataDir(const QString& dataDir, MessageSink& messages, DataDirLockRefusal* refusal)
{
    auto lock = std::make_unique<QLockFile>(QDir(dataDir).filePath(kLockFileName));
    // Only a lock whose process is gone is stale, however long a run has held it.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        // Said at once, instead of waiting on the database and then saying it is in use.
        if (ToolWritesDataFolder(NativePath(dataDir))) {
            if (refusal)
                *refusal = DataDirLockRefusal::BeingWritten;
            const QString text = QString::fromUtf8(kHistoryBeingWrittenText);
            std::fputs((QStringLiteral("qinglan: ") + text + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
            std::fflush(stderr);
            messages.show(nullptr, QCoreApplication::applicationName(), text, MessageIcon::Warning);
            return nullptr;
        }
        if (refusal)
            *refusal = DataDirLockRefusal::None;
        return lock;
    }
    // A lock file that no running program holds is one a killed run left, which could not be
    // taken over: the folder refuses writes, and nobody else is running.
    const bool leftOver = lock->error() == QLockFile::LockFailedError && !ProgramHoldsDataFolder(NativePath(dataDir));
    if (lock->error() != QLockFile::LockFailedError || leftOver) {
        // No lock file could be made: nobody else is running, the folder refuses writes.
        if (refusal)
            *refusal = DataDirLockRefusal::NotWritable;
        const QString folder = QDir::toNativeSeparators(dataDir);
        const QString reason =
            leftOver ? QStringLiteral("上次运行留下的锁文件 %1 无法删除（没有写入权限）").arg(kLockFileName)
            : lock->error() == QLockFile::PermissionError ? QStringLiteral("没有写入权限")
                                                          : QStringLiteral("无法在其中创建文件");
        const QString text = QStringLiteral("无法写入数据文件夹：%1\n原因：%2").arg(folder, reason);
        std::fputs((QStringLiteral("qinglan: ") + text + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        messages.show(nullptr, QStringLiteral("错误"), text, MessageIcon::Error);
        return nullptr;
    }
    if (refusal)
        *refusal = DataDirLockRefusal::Running;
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
