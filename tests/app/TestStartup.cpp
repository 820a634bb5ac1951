/*
 * Tests how the program starts: where it looks for its data folder, the one-time move of an
 * earlier nested data folder one level up, the one-run-per-folder lock, opening or setting aside a
 * damaged database, and handing over to the updater. Some tests call the startup functions
 * directly with a RecordingMessageSink and check the single message they leave. Others copy the
 * built qinglan into a temporary bin folder next to a shell stub updater, start it as an offscreen
 * process, and read its standard error or the files it leaves. Where a folder must be unwritable,
 * write permission is dropped, and a root run acts as the user nobody through FileAccessAsNobody,
 * since root ignores permissions. Locks of runs that crashed are faked with a lock file naming the
 * pid of a process that has already ended.
 */
#include "AppFixture.h"
#include "FileAccessAsNobody.h"
#include "TestSupport.h"
#include "TestPaths.h"
#include "DataFolderLock.h"
#include "shell/DataFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSettings>
#include <QSysInfo>

#include <filesystem>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qinglan;
using namespace qinglan::app;

// The program as a whole: started as a process with its own data folder against the local plan
// service, with a stand-in updater that only leaves a mark.
class TestStartup : public QObject
{
    Q_OBJECT

private:
    // A plan service configuration that announces a server version above the one built, with
    // update notes and one download line, so a run against it hands over to the updater.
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
        // The copy's result is not checked; a missing binary makes Start end the run through
        // qFatal.
        QFile::copy(QStringLiteral(QINGLAN_BUILD_DIR "/qinglan"), bin + "/qinglan");
        QFile script(bin + "/qinglan-update");
        if (!script.open(QIODevice::WriteOnly))
            qFatal("cannot write the stand-in updater");
        // The stub writes its arguments to the marker file, so the marker's existence shows that
        // the updater was started.
        script.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n").arg(marker).toUtf8());
        script.close();
        // Sets the owner execute bit, without which the program could not run the stub.
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        return bin;
    }

    // The offscreen platform lets the GUI start without a display. Failing to start within ten
    // seconds ends every test through qFatal.
    static void Start(QProcess& program, const QString& bin, const QString& dataDir)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.start(bin + "/qinglan", {QStringLiteral("--data-dir"), dataDir});
        if (!program.waitForStarted(10000))
            qFatal("qinglan did not start");
    }

    // Every file below the folder, hidden ones included, with its contents.
    static QMap<QString, QByteArray> Tree(const QString& folder)
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            // Keys are paths relative to the folder, and a file that cannot be read is recorded as
            // "?", so it still counts in a comparison. QMap keeps the keys sorted, so two trees
            // compare equal whatever order the iterator walked them in.
            files.insert(QDir(folder).relativeFilePath(path), file.open(QIODevice::ReadOnly) ? file.readAll() : "?");
        }
        return files;
    }

private slots:
    void handOverEndsTheRunOnceAndTheNextRunStaysUp()
    {
        AppFixture app(AnnouncingNewerVersion());
        // A data folder of an older installation.
        app.services->configDb.reset();
        // Closes the fixture's database first, then replaces the file with a fresh one stamped
        // 1.0.0, the version of an older installation.
        QFile::remove(app.dir.filePath("Config.db"));
        ConfigDb(app.dir.filePath("Config.db").toStdString(), "1.0.0");
        // Writes the fixture's settings to disk before the process reads them.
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
        // Getting the lock at once shows that the finished run released it.
        QVERIFY(lock.tryLock(0));
        lock.unlock();
        // The stored version follows the program, not the first installation.
        QCOMPARE(QString::fromStdString(ConfigDb(app.dir.filePath("Config.db").toStdString(), "x").readVersion()),
                 QString(QINGLAN_VERSION));

        // The updater restarts the program: the same version is not handed over again.
        QFile::remove(marker);
        // The second start plays the updater's restart: it must keep running for eight seconds and
        // must not start the stub again.
        QProcess second;
        Start(second, bin, app.dir.path());
        QVERIFY(!second.waitForFinished(8000));
        QVERIFY(!QFile::exists(marker));
        QSettings written(app.dir.filePath("settings.ini"), QSettings::IniFormat);
        // HandedOverVersion is written by the first run. ToldDownloadedVersion appears only while
        // the second run is up, hence the retrying compare.
        QCOMPARE(written.value("Update/HandedOverVersion").toString(), QString("9.9.9"));
        QTRY_COMPARE(QSettings(app.dir.filePath("settings.ini"), QSettings::IniFormat)
                         .value("Update/ToldDownloadedVersion")
                         .toString(),
                     QString("9.9.9"));
        // Killed, because a run that stays up never ends by itself.
        second.kill();
        second.waitForFinished(5000);
    }

    // Two ways a data folder path can be unusable: a folder below a regular file, and the regular
    // file itself.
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
        // A refusal leaves exactly one error message that names the folder and gives a reason.
        QVERIFY(!EnsureDataDir(folder, messages));
        QCOMPARE(messages.messages().size(), 1);
        QCOMPARE(messages.last().title, QString("错误"));
        QCOMPARE(messages.last().icon, MessageIcon::Error);
        QVERIFY(messages.last().text.contains(folder));
        QVERIFY(messages.last().text.contains("原因："));

        RecordingMessageSink quiet;
        // A folder that does not exist yet, nested two levels deep, is created without a word.
        QVERIFY(EnsureDataDir(dir.filePath("new/nested"), quiet));
        QVERIFY(quiet.messages().isEmpty());
    }

    // The data folder, first match wins: --data-dir, QINGLAN_DATA_DIR, Data beside the program,
    // XDG_DATA_HOME/qinglan.
    void dataFolderSearchOrder_data()
    {
        QTest::addColumn<bool>("option");
        QTest::addColumn<QString>("environment"); // "set", "empty" or "unset"
        QTest::addColumn<QString>("beside");      // what "Data" beside the program is: "folder", "file", "none"
        QTest::addColumn<QString>("chosen");      // option, environment, beside or xdg
        QTest::newRow("the option before everything") << true << "set" << "folder" << "option";
        QTest::newRow("the environment before Data") << false << "set" << "folder" << "environment";
        QTest::newRow("Data beside the program") << false << "unset" << "folder" << "beside";
        QTest::newRow("an empty variable counts as none") << false << "empty" << "folder" << "beside";
        QTest::newRow("else the XDG folder") << false << "unset" << "none" << "xdg";
        QTest::newRow("a file named Data is no folder") << false << "unset" << "file" << "xdg";
        QTest::newRow("the option alone") << true << "unset" << "none" << "option";
    }

    void dataFolderSearchOrder()
    {
        QFETCH(bool, option);
        QFETCH(QString, environment);
        QFETCH(QString, beside);
        QFETCH(QString, chosen);
        QTemporaryDir dir;
        const QString program = dir.filePath("bin");
        QVERIFY(QDir().mkpath(program));
        // Data beside the program is made either as a folder or as a plain file, to show that only
        // a folder counts.
        if (beside == "folder")
            QVERIFY(QDir().mkpath(program + "/Data"));
        if (beside == "file")
            WriteFile(dir, "bin/Data", "not a folder");
        // Saves both values and whether each variable was set, because a set but empty variable
        // and an unset one resolve differently and both must be restored exactly.
        const QByteArray savedData = qgetenv("QINGLAN_DATA_DIR");
        const QByteArray savedXdg = qgetenv("XDG_DATA_HOME");
        const bool hadData = qEnvironmentVariableIsSet("QINGLAN_DATA_DIR");
        const bool hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        if (environment == "unset")
            qunsetenv("QINGLAN_DATA_DIR");
        else
            qputenv("QINGLAN_DATA_DIR", environment == "set" ? dir.filePath("fromenv").toUtf8() : QByteArray());
        // XDG_DATA_HOME always points into the temporary folder, so the fallback never touches the
        // real home.
        qputenv("XDG_DATA_HOME", dir.filePath("xdg").toUtf8());
        const QString appName = QCoreApplication::applicationName();
        const QString orgName = QCoreApplication::organizationName();
        // The XDG choice is expected at xdg/qinglan, so the application and organisation names are
        // set to qinglan for the call and restored right after it.
        QCoreApplication::setApplicationName("qinglan");
        QCoreApplication::setOrganizationName("qinglan");

        // A relative option is taken from the working folder.
        const QString resolved = ResolveDataDir(option ? QString("relative/data") : QString(), program);

        QCoreApplication::setApplicationName(appName);
        QCoreApplication::setOrganizationName(orgName);
        // The ternaries restore each variable to what it was, set or unset, before any check can
        // fail and leave the environment changed.
        hadData ? void(qputenv("QINGLAN_DATA_DIR", savedData)) : void(qunsetenv("QINGLAN_DATA_DIR"));
        hadXdg ? void(qputenv("XDG_DATA_HOME", savedXdg)) : void(qunsetenv("XDG_DATA_HOME"));

        const QMap<QString, QString> expected{
            {"option", QDir::current().absoluteFilePath("relative/data")},
            {"environment", dir.filePath("fromenv")},
            {"beside", program + "/Data"},
            {"xdg", dir.filePath("xdg/qinglan")},
        };
        // cleanPath on both sides keeps a trailing slash or a doubled separator from failing the
        // compare.
        QCOMPARE(QDir::cleanPath(resolved), QDir::cleanPath(expected.value(chosen)));
    }

    // The data of earlier versions, one folder further down, moves up once: nothing lost, nothing
    // overwritten, and a failure leaves every file where it was. Each file holds where it started
    // ("old:settings.ini"), so the outcome shows where each one went.
    void earlierDataFolderMovesUp_data()
    {
        QTest::addColumn<QStringList>("oldFiles"); // in the earlier folder, inside the present one
        QTest::addColumn<QStringList>("newFiles"); // already in the present folder
        QTest::addColumn<QString>("obstacle");     // "", "read-only", "running" or "long name"
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("expected"); // after a move: "path=origin" of every file
        // Outcomes travel as ints because QFETCH needs types known to the meta-type system, which
        // the enum is not made here.
        const int moved = int(DataFolderMove::Outcome::Moved);
        const int nothing = int(DataFolderMove::Outcome::NothingToMove);
        const int failed = int(DataFolderMove::Outcome::Failed);
        const QStringList everyKind = {"Config.db", "Config.db-wal", "Config.db-shm", "settings.ini",
                                       "Readme.rtf", "presets/二星.json", ".hidden"};
        // With no present files, every kind moves up unchanged, hidden files and subfolders
        // included.
        QTest::newRow("earlier folder only")
            << everyKind << QStringList() << "" << moved
            << QStringList{"Config.db=old:Config.db", "Config.db-wal=old:Config.db-wal",
                           "Config.db-shm=old:Config.db-shm", "settings.ini=old:settings.ini",
                           "Readme.rtf=old:Readme.rtf", "presets/二星.json=old:presets/二星.json",
                           ".hidden=old:.hidden"};
        QTest::newRow("both, no Config.db in the present one")
            << QStringList{"Config.db", "presets/a.json"} << QStringList{"Readme.rtf"} << "" << moved
            << QStringList{"Config.db=old:Config.db", "presets/a.json=old:presets/a.json",
                           "Readme.rtf=new:Readme.rtf"};
        QTest::newRow("the present one holds Config.db") << everyKind << QStringList{"Config.db"} << "" << nothing
                                                         << QStringList();
        // Where a name is taken, the present file keeps its name and the newcomer goes to a twin:
        // the old settings.ini becomes settings.old-2.ini because settings.old.ini is taken too,
        // the old presets folder becomes presets.old, and qinglan/inner.txt goes to qinglan.old
        // because qinglan names the earlier folder itself. A database companion is the exception:
        // the old Config.db-wal joins the old Config.db, and the present one moves to
        // Config.old.db-wal.
        QTest::newRow("names taken")
            << QStringList{"Config.db", "Config.db-wal", "settings.ini", "settings.old.ini", "presets/a.json",
                           "qinglan/inner.txt"}
            << QStringList{"Config.db-wal", "settings.ini", "settings.old.ini", "presets/b.json"} << "" << moved
            << QStringList{"Config.db=old:Config.db",
                           "Config.db-wal=old:Config.db-wal",
                           "Config.old.db-wal=new:Config.db-wal",
                           "settings.ini=new:settings.ini",
                           "settings.old.ini=new:settings.old.ini",
                           "settings.old-2.ini=old:settings.ini",
                           "settings.old.old.ini=old:settings.old.ini",
                           "presets/b.json=new:presets/b.json",
                           "presets.old/a.json=old:presets/a.json",
                           "qinglan.old/inner.txt=old:qinglan/inner.txt"};
        // A start ended while it moved: Config.db went ahead, the rest follows on the next start,
        // and the database's companions left behind arrive under names of their own.
        QTest::newRow("a move cut short")
            << QStringList{"Config.db-wal", "Readme.rtf", "presets/二星.json", "settings.ini", "updates/a.bin"}
            << QStringList{"Config.db"} << "" << moved
            << QStringList{"Config.db=new:Config.db", "Config.old.db-wal=old:Config.db-wal",
                           "Readme.rtf=old:Readme.rtf", "presets/二星.json=old:presets/二星.json",
                           "settings.ini=old:settings.ini", "updates/a.bin=old:updates/a.bin"};
        // After a cut-short move, the present Config.db stays, its present companion Config.db-wal
        // keeps its name, and old files whose names are taken go to twins.
        QTest::newRow("a move cut short, names taken since")
            << QStringList{"presets/a.json", "settings.ini"}
            << QStringList{"Config.db", "Config.db-wal", "settings.ini", "presets/b.json"} << "" << moved
            << QStringList{"Config.db=new:Config.db", "Config.db-wal=new:Config.db-wal",
                           "settings.ini=new:settings.ini", "settings.old.ini=old:settings.ini",
                           "presets/b.json=new:presets/b.json", "presets.old/a.json=old:presets/a.json"};
        // A read-only present folder stops even the rest of a cut-short move, and nothing changes.
        QTest::newRow("a move cut short, read-only present folder")
            << QStringList{"settings.ini", "presets/a.json"} << QStringList{"Config.db"} << "read-only" << failed
            << QStringList();
        QTest::newRow("read-only present folder") << everyKind << QStringList() << "read-only" << failed
                                                  << QStringList();
        // The lock held in the earlier folder stands for an earlier version still running on it.
        QTest::newRow("an earlier version still running") << everyKind << QStringList() << "running" << failed
                                                          << QStringList();
        // Fails after other entries have moved: they go back.
        QTest::newRow("a taken name too long for a twin")
            << QStringList{"Config.db", "Config.db-wal", "a.txt", QString(251, 'z') + ".txt"}
            << QStringList{"Config.db-wal", QString(251, 'z') + ".txt"} << "long name" << failed << QStringList();
    }
    // Builds both folders, where earlier lies inside present as its qinglan subfolder, applies the
    // obstacle, runs the move and compares the whole present tree with what is expected.
    void earlierDataFolderMovesUp()
    {
        QFETCH(QStringList, oldFiles);
        QFETCH(QStringList, newFiles);
        QFETCH(QString, obstacle);
        QFETCH(int, outcome);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString present = dir.filePath("share/qinglan");
        const QString earlier = present + "/qinglan";
        // Each file's content is its origin plus its path, for example "old:settings.ini", so the
        // tree afterwards shows where each file came from.
        const auto put = [](const QString& folder, const QString& file, const QString& origin) {
            QDir().mkpath(QFileInfo(folder + "/" + file).path());
            QFile out(folder + "/" + file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write((origin + file).toUtf8());
        };
        for (const QString& file : oldFiles)
            put(earlier, file, "old:");
        for (const QString& file : newFiles)
            put(present, file, "new:");
        // A snapshot for the failure cases, which must leave the tree exactly as it was.
        const auto before = Tree(present);

        QLockFile running(earlier + "/qinglan.lock");
        if (obstacle == "running")
            QVERIFY(running.tryLock(0));
        std::optional<FileAccessAsNobody> asNobody;
        if (obstacle == "read-only") {
            // Permissions do not stop root, so the move runs as nobody; the check that follows
            // shows nobody can still reach the earlier folder.
            if (::geteuid() == 0) {
                asNobody.emplace(dir.path());
                QVERIFY(asNobody->acting());
                QVERIFY(QFileInfo(earlier).isDir()); // reached as nobody
            }
            // Owner read and execute only: the present folder can be listed but not written.
            QVERIFY(QFile::setPermissions(present, QFile::ReadOwner | QFile::ExeOwner));
        }
        const DataFolderMove move = MoveDataFolderUp(earlier, present);
        // Permissions, the acting user and the lock are restored before any check, so a failed
        // check still leaves folders the temporary directory can delete.
        QFile::setPermissions(present, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        asNobody.reset();
        running.unlock();

        QCOMPARE(int(move.outcome), outcome);
        // On failure, or when there is nothing to move, the tree is unchanged, and a reason is
        // given for every outcome except NothingToMove.
        if (move.outcome != DataFolderMove::Outcome::Moved) {
            QCOMPARE(Tree(present), before);
            QCOMPARE(move.reason.isEmpty(), move.outcome == DataFolderMove::Outcome::NothingToMove);
            return;
        }
        QMap<QString, QByteArray> after;
        // Turns each "path=origin" entry into the expected content; section('=', 1) keeps
        // everything after the first '='.
        for (const QString& entry : expected)
            after.insert(entry.section('=', 0, 0), entry.section('=', 1).toUtf8());
        const QMap<QString, QByteArray> found = Tree(present);
        QCOMPARE(found, after);
        // Emptied, the earlier folder is gone.
        QVERIFY(!QFileInfo::exists(earlier));
    }

    // The move is said once, naming both folders; a failure says why and the run stays on the
    // earlier folder, where the data still is.
    void earlierDataFolderMoveIsSaidOnce()
    {
        // The present folder is named qinglan and the earlier one is its own qinglan subfolder.
        QTemporaryDir dir;
        const QString present = dir.filePath("qinglan");
        const QString earlier = present + "/qinglan";
        QVERIFY(QDir().mkpath(earlier));
        // Both folders hold settings.ini, so the move must put the earlier one aside as
        // settings.old.ini and say so.
        WriteFile(dir, "qinglan/qinglan/Config.db", "db");
        WriteFile(dir, "qinglan/settings.ini", "present");
        WriteFile(dir, "qinglan/qinglan/settings.ini", "earlier");

        RecordingMessageSink messages;
        // On success the folder to run on is the present one.
        QCOMPARE(MoveEarlierDataFolder(earlier, present, messages), present);
        QCOMPARE(messages.messages().size(), 1);
        QCOMPARE(messages.last().icon, MessageIcon::Information);
        QVERIFY2(messages.last().text.contains(QDir::toNativeSeparators(earlier)), qPrintable(messages.last().text));
        QVERIFY2(messages.last().text.contains(QDir::toNativeSeparators(present)), qPrintable(messages.last().text));
        QVERIFY2(messages.last().text.contains("settings.old.ini"), qPrintable(messages.last().text));
        QVERIFY(QFile::exists(present + "/Config.db"));

        // A second call finds nothing to move and adds no message.
        QCOMPARE(MoveEarlierDataFolder(earlier, present, messages), present);
        QCOMPARE(messages.messages().size(), 1);

        // A present folder without Config.db and an earlier one that cannot be moved.
        QTemporaryDir other;
        // Here the present folder has no Config.db and the earlier folder is locked, so the move
        // fails, the function returns the earlier folder, and the error says it is in use.
        const QString stuck = other.filePath("qinglan/qinglan");
        QVERIFY(QDir().mkpath(stuck));
        WriteFile(other, "qinglan/qinglan/Config.db", "db");
        QLockFile running(stuck + "/qinglan.lock");
        QVERIFY(running.tryLock(0));
        QCOMPARE(MoveEarlierDataFolder(stuck, other.filePath("qinglan"), messages), stuck);
        QCOMPARE(messages.messages().size(), 2);
        QCOMPARE(messages.last().icon, MessageIcon::Error);
        QVERIFY2(messages.last().text.contains(QDir::toNativeSeparators(stuck)), qPrintable(messages.last().text));
        QVERIFY2(messages.last().text.contains("正在运行"), qPrintable(messages.last().text));
        QVERIFY(QFile::exists(stuck + "/Config.db"));
    }

    // A move cut short is finished by the next start, or it says what is still where, and the run
    // uses the present folder, where the database already is.
    void interruptedMoveIsFinishedOrNamed_data()
    {
        QTest::addColumn<bool>("readOnly"); // the earlier folder refuses the move
        QTest::newRow("finished") << false;
        QTest::newRow("cannot be finished") << true;
    }
    void interruptedMoveIsFinishedOrNamed()
    {
        QFETCH(bool, readOnly);
        QTemporaryDir dir;
        const QString present = dir.filePath("qinglan");
        const QString earlier = present + "/qinglan";
        QVERIFY(QDir().mkpath(earlier + "/presets"));
        // Config.db already in the present folder marks a move that was cut short.
        WriteFile(dir, "qinglan/Config.db", "db");
        WriteFile(dir, "qinglan/qinglan/settings.ini", "earlier");
        WriteFile(dir, "qinglan/qinglan/presets/二星.json", "{}");

        RecordingMessageSink messages;
        std::optional<FileAccessAsNobody> asNobody;
        if (readOnly) {
            if (::geteuid() == 0) {
                asNobody.emplace(dir.path());
                QVERIFY(asNobody->acting());
            }
            // An earlier folder without write permission cannot have its entries taken out of it.
            QVERIFY(QFile::setPermissions(earlier, QFile::ReadOwner | QFile::ExeOwner));
        }
        // Either way the run uses the present folder, because the database is already there.
        QCOMPARE(MoveEarlierDataFolder(earlier, present, messages), present);
        QFile::setPermissions(earlier, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        asNobody.reset();

        // Exactly one message, naming both folders; when the move cannot be finished it also names
        // the entries still left behind.
        QCOMPARE(messages.messages().size(), 1);
        const QString text = messages.last().text;
        QVERIFY2(text.contains("上次启动时没有移完") && text.contains(QDir::toNativeSeparators(earlier)) &&
                     text.contains(QDir::toNativeSeparators(present)),
                 qPrintable(text));
        if (readOnly) {
            QCOMPARE(messages.last().icon, MessageIcon::Error);
            QVERIFY2(text.contains("settings.ini") && text.contains("presets"), qPrintable(text));
            QVERIFY(QFile::exists(earlier + "/settings.ini"));
            QVERIFY(!QFile::exists(present + "/settings.ini"));
            return;
        }
        QCOMPARE(messages.last().icon, MessageIcon::Information);
        QVERIFY(!QFileInfo::exists(earlier));
        QVERIFY(QFile::exists(present + "/settings.ini"));
        QVERIFY(QFile::exists(present + "/presets/二星.json"));
    }

    // The program itself, started without a data folder of its choosing, moves the earlier one up
    // before it opens anything; a move an earlier start cut short is finished the same way.
    void programMovesTheEarlierDataFolder_data()
    {
        QTest::addColumn<bool>("cutShort"); // Config.db has moved already, the rest has not
        QTest::newRow("the earlier folder whole") << false;
        QTest::newRow("a move cut short") << true;
    }
    void programMovesTheEarlierDataFolder()
    {
        QFETCH(bool, cutShort);
        QTemporaryDir dir;
        const QString bin = MakeProgramDir(dir, dir.filePath("unused"));
        // The XDG fallback folder, where the program looks when no option or variable chooses one.
        const QString present = dir.filePath("xdg/qinglan");
        QVERIFY(QDir().mkpath(present + "/qinglan/presets"));
        {
            // A database holding one draw, placed either in the earlier folder or already in the
            // present one, so the draw shows afterwards that the database came through; the braces
            // close it before the program starts.
            ConfigDb db((present + (cutShort ? "/Config.db" : "/qinglan/Config.db")).toStdString());
            db.addDrawIfMissing({"2016-12-01", "161201001", "12345", 1});
        }
        WriteFile(dir, "xdg/qinglan/qinglan/presets/二星.json", "{}");
        if (cutShort) {
            // The lock of the start that was ended while it moved.
            QProcess ended;
            // A process that ends at once leaves a pid that no running process has, for a lock
            // file that looks left over.
            ended.start("true", {});
            QVERIFY(ended.waitForStarted(5000));
            const qint64 gonePid = ended.processId();
            QVERIFY(ended.waitForFinished(5000));
            // The lock file carries the pid, the application name and the host name, which lets
            // the program see that its owner is gone.
            WriteFile(dir, "xdg/qinglan/qinglan/qinglan.lock",
                      QString("%1\nqinglan\n%2\n").arg(gonePid).arg(QSysInfo::machineHostName()));
        }
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath("xdg"));
        // Without QINGLAN_DATA_DIR and without --data-dir, the program falls back to
        // XDG_DATA_HOME.
        environment.remove(QStringLiteral("QINGLAN_DATA_DIR"));
        program.setProcessEnvironment(environment);
        program.start(bin + "/qinglan", {});
        QVERIFY(program.waitForStarted(10000));
        // The earlier folder disappearing shows that the program moved it before anything else.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(present + "/qinglan"), 15000);
        program.kill();
        program.waitForFinished(5000);
        // The draw written before the start is in the present database, so the database arrived
        // intact.
        QCOMPARE(ConfigDb((present + "/Config.db").toStdString()).recentDraws(10).size(), std::size_t(1));
        QVERIFY(QFile::exists(present + "/presets/二星.json"));
    }

    // One run per data folder: a second is refused with the warning, another folder is free, and
    // the lock of a run that crashed is taken over.
    void oneRunPerDataFolder()
    {
        QTemporaryDir dir;
        RecordingMessageSink messages;
        // LockDataDir hands back the lock on success and null on refusal.
        auto first = LockDataDir(dir.path(), messages);
        QVERIFY(first);
        QVERIFY(messages.messages().isEmpty());

        // A second lock on the same folder is refused with one warning.
        QVERIFY(!LockDataDir(dir.path(), messages));
        QCOMPARE(messages.messages().size(), 1);
        QCOMPARE(messages.last().text, QString("程序已经在运行！"));
        QCOMPARE(messages.last().icon, MessageIcon::Warning);

        // A different folder locks freely, and releasing the first lock frees its folder again;
        // neither adds a message.
        QTemporaryDir other;
        QVERIFY(LockDataDir(other.path(), messages));
        first.reset();
        QVERIFY(LockDataDir(dir.path(), messages));
        QCOMPARE(messages.messages().size(), 1);

        // A lock left by a process that has ended.
        QProcess ended;
        // A lock file left by a process that has ended is taken over without a warning.
        ended.start("true", {});
        QVERIFY(ended.waitForStarted(5000));
        const qint64 gonePid = ended.processId();
        QVERIFY(ended.waitForFinished(5000));
        QTemporaryDir crashed;
        WriteFile(crashed, "qinglan.lock",
                  QString("%1\nqinglan\n%2\n").arg(gonePid).arg(QSysInfo::machineHostName()));
        QVERIFY(LockDataDir(crashed.path(), messages));
        QCOMPARE(messages.messages().size(), 1);
    }

    // The program itself: a second start on the same data folder says so and leaves the first
    // running.
    void secondStartIsRefused()
    {
        QTemporaryDir dir;
        const QString bin = MakeProgramDir(dir, dir.filePath("unused"));
        const QString data = dir.filePath("data");
        QProcess first;
        Start(first, bin, data);
        // The lock file appearing shows the first run holds the folder before the second starts.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(data + "/qinglan.lock"), 15000);
        QProcess second;
        // Separate channels let standard error be read on its own.
        second.setProcessChannelMode(QProcess::SeparateChannels);
        Start(second, bin, data);
        QString said;
        // Every read drains the channel, so the text gathers across retries until the warning
        // shows up.
        QTRY_VERIFY_WITH_TIMEOUT((said += QString::fromUtf8(second.readAllStandardError())).contains("程序已经在运行！"),
                                 15000);
        QCOMPARE(first.state(), QProcess::Running);
        // The second never opened the database nor took the lock.
        QLockFile lock(data + "/qinglan.lock");
        // The lock is still held, by the first run, which the second left untouched.
        QVERIFY(!lock.tryLock(0));
        second.kill();
        second.waitForFinished(5000);
        first.kill();
        first.waitForFinished(5000);
    }

    // A lock that cannot be had says why: another run holds it, or the folder cannot be written,
    // which is named and is no second run.
    void dataFolderLockRefusalSaysWhy_data()
    {
        QTest::addColumn<QString>("obstacle"); // "running", "read-only" or "left over"
        QTest::newRow("another run holds it") << "running";
        QTest::newRow("a read-only folder") << "read-only";
        // A read-only folder with the lock file of a killed run: the file is no running program.
        QTest::newRow("a read-only folder with a left-over lock") << "left over";
        // qinglan-tool writes the history: said at once, not after waiting on the database.
        QTest::newRow("a tool writes the history") << "writing";
    }
    void dataFolderLockRefusalSaysWhy()
    {
        QFETCH(QString, obstacle);
        QTemporaryDir dir;
        const QString data = dir.filePath("data");
        QVERIFY(QDir().mkpath(data));
        RecordingMessageSink messages;
        std::unique_ptr<QLockFile> other;
        std::optional<FileAccessAsNobody> asNobody;
        std::optional<DataFolderHold> writing;
        if (obstacle == "running") {
            other = LockDataDir(data, messages);
            QVERIFY(other);
        } else if (obstacle == "writing") {
            // A writing hold stands for qinglan-tool writing the history.
            writing = DataFolderHold::take(s(data), DataFolderHold::Kind::Writing);
            QVERIFY(writing);
        } else {
            // A left-over lock file from a process that has ended, placed before the folder turns
            // read-only.
            if (obstacle == "left over") {
                QProcess ended;
                ended.start("true", {});
                QVERIFY(ended.waitForStarted(5000));
                const qint64 gonePid = ended.processId();
                QVERIFY(ended.waitForFinished(5000));
                QFile left(data + "/qinglan.lock");
                QVERIFY(left.open(QIODevice::WriteOnly));
                left.write(QString("%1\nqinglan\n%2\n").arg(gonePid).arg(QSysInfo::machineHostName()).toUtf8());
                left.close();
            }
            // Root is not stopped by permissions, so the attempt runs as nobody.
            if (::geteuid() == 0) {
                asNobody.emplace(dir.path());
                QVERIFY(asNobody->acting());
            }
            QVERIFY(QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner));
        }
        // LockDataDir reports through the refusal argument why it did not lock.
        DataDirLockRefusal refusal = DataDirLockRefusal::None;
        const bool locked = bool(LockDataDir(data, messages, &refusal));
        // Permissions and the acting user are restored before any check can fail.
        QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        asNobody.reset();

        QVERIFY(!locked);
        QCOMPARE(messages.messages().size(), 1);
        if (obstacle == "running") {
            QCOMPARE(refusal, DataDirLockRefusal::Running);
            QCOMPARE(messages.last().text, QString("程序已经在运行！"));
            return;
        }
        if (obstacle == "writing") {
            QCOMPARE(refusal, DataDirLockRefusal::BeingWritten);
            QCOMPARE(messages.last().text, QString("另一个程序正在写入开奖历史，请稍后再试。"));
            // The lock is given back: the next start, once the tool is done, runs.
            writing.reset();
            QVERIFY(LockDataDir(data, messages));
            return;
        }
        // Every read-only case is NotWritable, reported as an error naming the folder and never as
        // a second run.
        QCOMPARE(refusal, DataDirLockRefusal::NotWritable);
        QCOMPARE(messages.last().title, QString("错误"));
        QCOMPARE(messages.last().icon, MessageIcon::Error);
        QVERIFY2(messages.last().text.contains("无法写入数据文件夹：" + QDir::toNativeSeparators(data)),
                 qPrintable(messages.last().text));
        QVERIFY(!messages.last().text.contains("程序已经在运行"));
        // No lock file is created in a folder that cannot be written; only the left-over one is
        // there.
        QCOMPARE(QFile::exists(data + "/qinglan.lock"), obstacle == "left over");
    }

    // The program itself on a data folder it may not write: it says so on the terminal, naming
    // the folder, and never claims to be running already. Run as the user nobody when the test
    // runs as root, whom permissions do not stop.
    void readOnlyDataFolderIsNamed()
    {
        QTemporaryDir dir;
        // The program's own copy, so that nobody reaches it wherever the build tree lies.
        const QString bin = MakeProgramDir(dir, dir.filePath("unused"));
        const QString data = dir.filePath("data");
        QVERIFY(QDir().mkpath(data));
        QProcess program;
        // Root would not be stopped by the permissions, so the tree is handed to nobody and the
        // program is run as nobody.
        if (::geteuid() == 0) {
            // lchown changes each link itself rather than its target, and covers the temporary
            // folder along with everything below it.
            QStringList tree{dir.path()};
            QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext())
                tree << it.next();
            for (const QString& path : std::as_const(tree))
                QVERIFY(::lchown(QFile::encodeName(path).constData(), FileAccessAsNobody::kNobody,
                                 FileAccessAsNobody::kNobody) == 0);
            // The modifier runs in the child before the program starts. The group is dropped
            // before the user, because once the user is nobody the group can no longer be changed;
            // if either fails, the child exits with 127.
            program.setChildProcessModifier([] {
                if (::setgid(FileAccessAsNobody::kNobody) != 0 || ::setuid(FileAccessAsNobody::kNobody) != 0)
                    ::_exit(127);
            });
        }
        // Taking away write permission from its owner, nobody when running as root, makes the data
        // folder unwritable for the program.
        QVERIFY(QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner));
        program.setProcessChannelMode(QProcess::SeparateChannels);
        Start(program, bin, data);
        QString said;
        QTRY_VERIFY2_WITH_TIMEOUT((said += QString::fromUtf8(program.readAllStandardError())).contains("无法写入数据文件夹"),
                                  qPrintable(said), 15000);
        QVERIFY2(said.contains(QDir::toNativeSeparators(data)), qPrintable(said));
        QVERIFY2(!said.contains("程序已经在运行"), qPrintable(said));
        program.kill();
        program.waitForFinished(5000);
        QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The refused start left no lock file in the data folder.
        QVERIFY(!QFile::exists(data + "/qinglan.lock"));
    }

    // settings.ini is a FIFO whose writer stays but never writes: the program says so at once,
    // naming the file, instead of waiting for the writer.
    void settingsFileThatIsNoRegularFileIsRefused()
    {
        QTemporaryDir dir;
        const QString bin = MakeProgramDir(dir, dir.filePath("unused"));
        const QString data = dir.filePath("data");
        QVERIFY(QDir().mkpath(data));
        const QString ini = data + "/settings.ini";
        // A named pipe sits where settings.ini should be.
        QCOMPARE(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
        // Opening the pipe for reading and writing does not block and keeps a writer on it, so a
        // reader would wait for data instead of reaching end of file.
        const int writer = ::open(QFile::encodeName(ini).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(writer >= 0);
        QProcess program;
        program.setProcessChannelMode(QProcess::SeparateChannels);
        Start(program, bin, data);
        QString said;
        // The wait's result is kept, so the program is killed and the pipe closed before the
        // check.
        const bool refused = QTest::qWaitFor(
            [&] { return (said += QString::fromUtf8(program.readAllStandardError())).contains("不是普通文件"); }, 15000);
        program.kill();
        program.waitForFinished(5000);
        ::close(writer);
        // The line on standard error starts with "qinglan: " and names the file.
        QVERIFY2(refused, qPrintable(said));
        QVERIFY2(said.contains("qinglan: 不是普通文件：" + QDir::toNativeSeparators(ini)), qPrintable(said));
    }

    void damagedConfigDbIsMovedAsideWhenTheUserAgrees_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::addColumn<bool>("noDatabase"); // the file is no database at all, not only damaged
        QTest::newRow("damaged, moved aside") << true << false;
        QTest::newRow("damaged, kept") << false << false;
        QTest::newRow("no database, moved aside") << true << true;
        QTest::newRow("no database, kept") << false << true;
    }

    void damagedConfigDbIsMovedAsideWhenTheUserAgrees()
    {
        QFETCH(bool, agree);
        QFETCH(bool, noDatabase);
        QTemporaryDir dir;
        const QString path = dir.filePath("Config.db");
        if (noDatabase) {
            // 8192 characters that are no database at all.
            WriteFile(dir, "Config.db", QString(8192, 'x'));
        } else {
            {
                ConfigDb db(path.toStdString());
                std::vector<DrawRecord> day;
                for (int serial = 1; serial <= 120; ++serial)
                    day.push_back({"2016-12-01", QString("161201%1").arg(serial, 3, 10, QChar('0')).toStdString(), "12345", serial});
                for (const char* date : {"2016-12-01", "2016-12-02", "2016-12-03"})
                    db.replaceDay(date, day);
            }
            QFile raw(path);
            QVERIFY(raw.open(QIODevice::ReadWrite));
            // Overwrites the 8192 bytes that start at offset 8192, damaging pages inside the file
            // while its header stays intact.
            raw.seek(2 * 4096);
            raw.write(QByteArray(2 * 4096, '\x5a'));
        }
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        // The bytes before opening, to compare with the file moved aside.
        const QByteArray bytes = original.readAll();
        original.close();
        // A name already taken by an earlier damaged file that day.
        WriteFile(dir, "Config.damaged-2016-12-01.db", "earlier");

        // The only message is the question, answered with agree.
        RecordingMessageSink messages;
        messages.setNextAnswer(agree);
        // The date passed in becomes part of the name the damaged file is moved to.
        auto db = OpenConfigDb(dir.path(), messages, QDate(2016, 12, 1));
        QCOMPARE(messages.messages().size(), 1);
        const auto asked = messages.last();
        QVERIFY(asked.question);
        QVERIFY2(asked.text.contains(QDir::toNativeSeparators(path)), qPrintable(asked.text));
        QVERIFY2(asked.text.contains("损坏"), qPrintable(asked.text));
        // The plain name is taken, so the offered name gains the suffix -2.
        QVERIFY2(asked.text.contains("Config.damaged-2016-12-01-2.db"), qPrintable(asked.text));

        // Agreeing moves the damaged file, byte for byte, to the offered name and opens a new,
        // empty, sound database in its place; declining keeps the file where it was.
        const QString aside = dir.filePath("Config.damaged-2016-12-01-2.db");
        if (agree) {
            QVERIFY(db);
            QCOMPARE(db->integrityProblem(), std::string());
            QVERIFY(db->recentDraws(10).empty());
            QFile kept(aside);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), bytes);
        } else {
            QVERIFY(!QFile::exists(aside));
            QVERIFY(QFile::exists(path));
            // Declining either opens nothing, or opens the file still damaged; a check that throws
            // StoreError counts as damaged when the error says so.
            bool stillDamaged = !db;
            if (db) {
                try {
                    stillDamaged = !db->integrityProblem().empty();
                } catch (const StoreError& e) {
                    stillDamaged = e.damaged();
                }
            }
            QVERIFY(stillDamaged);
        }
    }

    // A sound database opens with its draw and without any message.
    void soundConfigDbOpensQuietly()
    {
        QTemporaryDir dir;
        ConfigDb(dir.filePath("Config.db").toStdString()).addDrawIfMissing({"2016-12-01", "161201001", "12345", 1});
        RecordingMessageSink messages;
        auto db = OpenConfigDb(dir.path(), messages, QDate(2016, 12, 1));
        QVERIFY(db);
        QVERIFY(messages.messages().isEmpty());
        QCOMPARE(db->recentDraws(10).size(), std::size_t(1));
    }
};

// QTEST_MAIN runs every private slot in turn; the moc include builds the Q_OBJECT class declared
// in this .cpp.
QTEST_MAIN(TestStartup)
#include "TestStartup.moc"
