#include "FileDialogs.h"

#include "DataFolderLock.h"
#include "MessageSink.h"

#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>

#include <sys/stat.h>

namespace qinglan::app {
namespace {

// Icons and type names from the name alone. Qt's own provider asks the MIME database, which
// reads the first bytes of any file whose name does not settle its type.
class NameOnlyIconProvider : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override
    {
        return QFileIconProvider::icon(info.isDir() ? QAbstractFileIconProvider::Folder
                                                    : QAbstractFileIconProvider::File);
    }
    QString type(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QStringLiteral("文件夹");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("文件") : suffix.toUpper() + QStringLiteral(" 文件");
    }
};

QString RunDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& title, const QString& start,
                  const QString& filter)
{
    static NameOnlyIconProvider icons;
    // A suggested file opens its folder with its name filled in; the folder is given at once, so
    // that the dialog never starts in the working folder.
    const QFileInfo suggested(start);
    const bool isFolder = suggested.isDir();
    QFileDialog dialog(parent, title, isFolder ? start : suggested.absolutePath(), filter);
    if (!isFolder)
        dialog.selectFile(suggested.fileName());
    // The desktop's own dialog may look inside files to choose their icons.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

const char* const kDatabaseFileNames[] = {"Config.db", "Config.db-wal", "Config.db-shm", "Config.db-journal",
                                          kDataFolderLockName};

bool SameFile(const QString& a, const QString& b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

} // namespace

QString DialogFileChooser::saveFileName(QWidget* parent, const QString& title, const QString& suggested,
                                        const QString& filter)
{
    return RunDialog(parent, QFileDialog::AcceptSave, title, suggested, filter);
}

QString DialogFileChooser::openFileName(QWidget* parent, const QString& title, const QString& folder,
                                        const QString& filter)
{
    return RunDialog(parent, QFileDialog::AcceptOpen, title, folder, filter);
}

QString ExportFolder(const QString& dataDir)
{
    const QString folder = QDir(dataDir).filePath(QStringLiteral("exports"));
    QDir().mkpath(folder);
    return folder;
}

bool IsDatabaseFile(const QString& path, const QString& dataDir)
{
    const QFileInfo chosen(path);
    // A file not yet there is one of them when its folder is the data folder and its name is theirs.
    const bool inDataFolder = SameFile(chosen.absolutePath(), dataDir);
    for (const char* name : kDatabaseFileNames) {
        const QString own = QDir(dataDir).filePath(QString::fromLatin1(name));
        if ((inDataFolder && chosen.fileName() == QLatin1String(name)) || SameFile(path, own))
            return true;
    }
    return false;
}

bool RefuseDatabaseFile(QWidget* parent, MessageSink& messages, const QString& path, const QString& dataDir)
{
    if (!IsDatabaseFile(path, dataDir))
        return false;
    messages.show(parent, QStringLiteral("提示"),
                  QStringLiteral("%1 是青岚自己的数据库文件，不能用来载入、保存或导出，请选择别的文件。")
                      .arg(QDir::toNativeSeparators(path)),
                  MessageIcon::Warning);
    return true;
}

} // namespace qinglan::app
