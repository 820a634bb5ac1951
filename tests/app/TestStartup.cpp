#include "AppFixture.h"
#include "TestPaths.h"
#include "shell/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSettings>

using namespace qinglan;
using namespace qinglan::app;

// The program as a whole: started as a process with its own data folder against the local plan
// service, with a stand-in updater that only leaves a mark.
class TestStartup : public QObject
{
    Q_OBJECT

private:
    static planserver::PlanServiceConfig AnnouncingNewerVersion()
    {
        planserver::PlanServiceConfig config;
        config.version.serverVersion = "9.9.9";
        config.version.updateNotes = "修正了若干问题";
        config.version.downloadLines = {"1,http://127.0.0.1:1/qinglan-9.9.9.tar.gz,YES"};
        return config;
    }

    // A program folder with a copy of qinglan and an updater that writes its arguments to marker.
    static QString MakeProgramDir(const QTemporaryDir& dir, const QString& marker)
    {
        const QString bin = dir.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        QFile::copy(QStringLiteral(QINGLAN_BUILD_DIR "/qinglan"), bin + "/qinglan");
        QFile script(bin + "/qinglan-update");
        if (!script.open(QIODevice::WriteOnly))
            qFatal("cannot write the stand-in updater");
        script.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n").arg(marker).toUtf8());
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        return bin;
    }

    static void Start(QProcess& program, const QString& bin, const QString& dataDir)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.start(bin + "/qinglan", {QStringLiteral("--data-dir"), dataDir});
        if (!program.waitForStarted(10000))
            qFatal("qinglan did not start");
    }

private slots:
    void handOverEndsTheRunOnceAndTheNextRunStaysUp()
    {
        AppFixture app(AnnouncingNewerVersion());
        // A data folder of an older installation.
        app.services->configDb.reset();
        QFile::remove(app.dir.filePath("Config.db"));
        ConfigDb(app.dir.filePath("Config.db").toStdString(), "1.0.0");
        app.settings->sync();
        const QString marker = app.dir.filePath("updater-ran");
        const QString bin = MakeProgramDir(app.dir, marker);

        QProcess first;
        Start(first, bin, app.dir.path());
        // The run hands over and ends by itself, giving up the data folder's lock.
        QVERIFY2(first.waitForFinished(30000), "qinglan kept running after handing over to the updater");
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        QTRY_VERIFY(QFile::exists(marker));
        QLockFile lock(app.dir.filePath("qinglan.lock"));
        QVERIFY(lock.tryLock(0));
        lock.unlock();
        // The stored version follows the program, not the first installation.
        QCOMPARE(QString::fromStdString(ConfigDb(app.dir.filePath("Config.db").toStdString(), "x").readVersion()),
                 QString(QINGLAN_VERSION));

        // The updater restarts the program: the same version is not handed over again.
        QFile::remove(marker);
        QProcess second;
        Start(second, bin, app.dir.path());
        QVERIFY(!second.waitForFinished(8000));
        QVERIFY(!QFile::exists(marker));
        QSettings written(app.dir.filePath("settings.ini"), QSettings::IniFormat);
        QCOMPARE(written.value("Update/HandedOverVersion").toString(), QString("9.9.9"));
        QTRY_COMPARE(QSettings(app.dir.filePath("settings.ini"), QSettings::IniFormat)
                         .value("Update/ToldDownloadedVersion")
                         .toString(),
                     QString("9.9.9"));
        second.kill();
        second.waitForFinished(5000);
    }

    void unusableDataFolderIsReported_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("below a file") << "afile/data";
        QTest::newRow("the file itself") << "afile";
    }

    void unusableDataFolderIsReported()
    {
        QFETCH(QString, relative);
        QTemporaryDir dir;
        QFile file(dir.filePath("afile"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        RecordingMessageSink messages;
        const QString folder = dir.filePath(relative);
        QVERIFY(!EnsureDataDir(folder, messages));
        QCOMPARE(messages.messages().size(), 1);
        QCOMPARE(messages.last().title, QString("错误"));
        QCOMPARE(messages.last().icon, MessageIcon::Error);
        QVERIFY(messages.last().text.contains(folder));
        QVERIFY(messages.last().text.contains("原因："));

        RecordingMessageSink quiet;
        QVERIFY(EnsureDataDir(dir.filePath("new/nested"), quiet));
        QVERIFY(quiet.messages().isEmpty());
    }
};

QTEST_MAIN(TestStartup)
#include "TestStartup.moc"
