// qinglan-update: fetches the files the plan service listed for a new version into a staging
// folder of the data folder, then starts Qinglan again. It never runs what it downloads: the
// files wait there for the user (or a package manager) to install.
#include "ConfigDb.h"
#include "StagedDownload.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <QUrl>

#include <cstdio>

namespace {

QTextStream& Out()
{
    static QTextStream stream(stdout);
    return stream;
}

// A file name for a downloaded address that cannot leave the staging folder.
QString StagingName(const QUrl& url, int index)
{
    QString name = QFileInfo(url.path()).fileName();
    name.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")));
    if (name.isEmpty() || name.startsWith('.'))
        name = QStringLiteral("download-%1").arg(index);
    return name;
}

// The name a file is staged under in this run: its own, or, when an earlier address of the run
// already took it, the same with "-2", "-3" … before its extension, so that no download of the
// run overwrites another.
QString FreeStagingName(const QString& name, QSet<QString>& taken)
{
    QString chosen = name;
    const qsizetype dot = name.lastIndexOf('.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2; taken.contains(chosen); ++n)
        chosen = QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(extension);
    taken.insert(chosen);
    return chosen;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qinglan-update"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QINGLAN_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Downloads Qinglan's update files into <data>/updates and restarts Qinglan."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDirOption(QStringLiteral("data-dir"), QStringLiteral("Qinglan's data folder."),
                                           QStringLiteral("dir"));
    const QCommandLineOption noRestartOption(QStringLiteral("no-restart"), QStringLiteral("Do not start Qinglan afterwards."));
    parser.addOption(dataDirOption);
    parser.addOption(noRestartOption);
    parser.process(app);

    const QString programDir = QCoreApplication::applicationDirPath();
    QString dataDir = parser.value(dataDirOption);
    if (dataDir.isEmpty())
        dataDir = QDir(programDir).filePath(QStringLiteral("Data"));

    std::vector<std::string> addresses;
    try {
        qinglan::ConfigDb db(QDir(dataDir).filePath(QStringLiteral("Config.db")).toStdString());
        addresses = db.readUpdates();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qinglan-update: %s\n", e.what());
        return 1;
    }

    const QDir staging(QDir(dataDir).filePath(QStringLiteral("updates")));
    int failures = 0;
    bool refused = false;
    if (addresses.size() > static_cast<std::size_t>(kMaxUpdateFiles)) {
        // Fetching the first few of such a list would stage part of an update as if it were one.
        Out() << QStringLiteral("更新列表有 %1 个文件，多于允许的 %2 个，没有下载任何文件。\n")
                     .arg(addresses.size())
                     .arg(kMaxUpdateFiles);
        addresses.clear();
        refused = true;
        ++failures;
    }
    if (!addresses.empty())
        QDir().mkpath(staging.path());
    QNetworkAccessManager manager;
    qint64 totalLeft = kMaxUpdateTotalBytes;
    bool totalReached = false;
    int index = 0;
    QSet<QString> stagedNames;
    for (const auto& address : addresses) {
        ++index;
        const QString text = QString::fromStdString(address);
        const QUrl url(text);
        if (totalReached) {
            Out() << QStringLiteral("未下载 %1：本次下载的总量已到上限\n").arg(text);
            ++failures;
            continue;
        }
        if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
            Out() << QStringLiteral("已跳过 %1（不是 http 地址）\n").arg(text);
            Out().flush();
            ++failures;
            continue;
        }
        const QString target = staging.filePath(FreeStagingName(StagingName(url, index), stagedNames));
        Out() << QStringLiteral("正在下载 %1 → %2\n").arg(url.toDisplayString(), QDir::toNativeSeparators(target));
        Out().flush();
        const StagedDownload download = DownloadToStaging(manager, url, target, totalLeft, Out());
        if (download.outcome != StagedDownload::Outcome::Stored) {
            Out() << "  " << download.problem << '\n';
            ++failures;
            totalReached = download.outcome == StagedDownload::Outcome::OverTotalCap;
            continue;
        }
        totalLeft -= download.bytes;
    }
    if (addresses.empty() && !refused)
        Out() << QStringLiteral("没有要下载的文件\n");
    else if (!addresses.empty() && failures == 0)
        Out() << QStringLiteral("完成；文件在 %1\n").arg(QDir::toNativeSeparators(staging.path()));
    else if (!addresses.empty())
        // Not "done": the lines above name each file that did not arrive.
        Out() << QStringLiteral("未完成：%1 个文件未下载；已下载的文件在 %2\n")
                     .arg(failures)
                     .arg(QDir::toNativeSeparators(staging.path()));
    Out().flush();

    if (!parser.isSet(noRestartOption)) {
        // Qinglan holds its data folder's lock until it has ended; wait for that before starting
        // it again, or the new start would find the old one still running.
        QLockFile lock(QDir(dataDir).filePath(QStringLiteral("qinglan.lock")));
        if (lock.tryLock(15000))
            lock.unlock();
        QProcess::startDetached(QDir(programDir).filePath(QStringLiteral("qinglan")), {QStringLiteral("--data-dir"), dataDir});
    }
    return failures == 0 ? 0 : 1;
}
