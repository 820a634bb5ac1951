#include "AppFixture.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>

using namespace qinglan;

// qinglan-update as the login window starts it: it reads the update list of Config.db and puts
// the files into the staging folder, never anywhere else, and never runs them.
class TestUpdater : public QObject
{
    Q_OBJECT

private slots:
    void downloadsIntoTheStagingFolderOnly()
    {
        AppFixture app;
        const QString server = app.settings->get(app::SettingKeys::PlanServer);
        auto& db = *app.services->configDb;
        db.addUpdate((server + "/QingLanPC/Readme.rtf").toStdString());
        db.addUpdate((server + "/QingLanPC/..%2F..%2Fescape.rtf").toStdString());
        db.addUpdate("file:///etc/hostname");
        app.services->configDb.reset();

        QProcess updater;
        updater.start(QStringLiteral(QINGLAN_BUILD_DIR "/qinglan-update"),
                      {QStringLiteral("--data-dir"), app.dir.path(), QStringLiteral("--no-restart")});
        QVERIFY(updater.waitForFinished(30000));
        const QString output = QString::fromUtf8(updater.readAllStandardOutput());
        QCOMPARE(updater.exitCode(), 1); // one address was refused
        QVERIFY2(output.contains("skipped file:///etc/hostname"), qPrintable(output));

        const QDir staging(app.dir.filePath("updates"));
        QFile readme(staging.filePath("Readme.rtf"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        QVERIFY(readme.readAll().startsWith("{\\rtf"));
        const QStringList entries = staging.entryList(QDir::Files);
        for (const auto& entry : entries)
            QVERIFY2(!entry.contains('/') && !entry.startsWith('.'), qPrintable(entry));
        QVERIFY(!QFile::exists(app.dir.filePath("escape.rtf")));
        QVERIFY(!QFile::exists(QDir(app.dir.path()).absoluteFilePath("../escape.rtf")));
    }
};

QTEST_GUILESS_MAIN(TestUpdater)
#include "TestUpdater.moc"
