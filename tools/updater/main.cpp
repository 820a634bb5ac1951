// qinglan-update: fetches the files the plan service listed for a new version into a staging
// folder of the data folder, then starts Qinglan again. It never runs what it downloads: the
// files wait there for the user (or a package manager) to install.
#include "ConfigDb.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSaveFile>
#include <QTextStream>
#include <QRegularExpression>
#include <QUrl>

#include <cstdio>
#include <memory>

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
    QDir().mkpath(staging.path());
    QNetworkAccessManager manager;
    int failures = 0;
    int index = 0;
    for (const auto& address : addresses) {
        ++index;
        const QUrl url(QString::fromStdString(address));
        if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
            Out() << "skipped " << QString::fromStdString(address) << " (not an http address)\n";
            Out().flush();
            ++failures;
            continue;
        }
        const QString target = staging.filePath(StagingName(url, index));
        Out() << "downloading " << url.toDisplayString() << " -> " << target << '\n';
        Out().flush();
        QNetworkRequest request(url);
        request.setTransferTimeout(60000);
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &app, [](qint64 received, qint64 total) {
            if (total > 0)
                Out() << "\r  " << received << " / " << total << " bytes (" << (received * 100 / total) << "%)";
            else
                Out() << "\r  " << received << " bytes";
            Out().flush();
        });
        QObject::connect(reply.get(), &QNetworkReply::finished, &app, &QCoreApplication::quit);
        QCoreApplication::exec();
        Out() << '\n';
        if (reply->error() != QNetworkReply::NoError) {
            Out() << "  failed: " << reply->errorString() << '\n';
            ++failures;
            continue;
        }
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(reply->readAll()) < 0 || !file.commit()) {
            Out() << "  could not write " << target << '\n';
            ++failures;
        }
    }
    Out() << (addresses.empty() ? "nothing to download\n" : "done; the files are in " + staging.path() + "\n");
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
