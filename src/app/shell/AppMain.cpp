#include "AppMain.h"

#include "AppIcon.h"
#include "AppServices.h"
#include "DataFolder.h"
#include "QtTranslations.h"
#include "plans/LoginWindow.h"
#include "plans/MainWindow.h"
#include "text/BoundedFile.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QPointer>
#include <QThreadPool>

#include <cstdlib>
#include <iostream>

namespace qinglan::app {
namespace {

// How long the last window's closing waits for workers still running.
constexpr int kWorkerGraceMs = 2000;

} // namespace

int Main(int argc, char** argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("qinglan"));
    QCoreApplication::setOrganizationName(QStringLiteral("qinglan"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QINGLAN_VERSION));

    // The options are read before the windowing system is touched, so that --help and --version
    // work on a terminal without a display.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("青岚时时彩排名计划 — draw clock, plans and number tools"));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption dataDirOption(QStringLiteral("data-dir"),
                                           QStringLiteral("Keep Config.db, settings.ini and Readme.rtf in <dir>."),
                                           QStringLiteral("dir"));
    parser.addOption(dataDirOption);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (!parser.parse(arguments)) {
        std::cerr << "qinglan: " << parser.errorText().toStdString() << "\n";
        return 2;
    }
    if (parser.isSet(helpOption)) {
        std::cout << parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("qinglan")).toStdString();
        return 0;
    }
    if (parser.isSet(versionOption)) {
        std::cout << "qinglan " << QINGLAN_VERSION << "\n";
        return 0;
    }

    QApplication application(argc, argv);
    InstallQtTranslations(application);
    // Message boxes and every other window without an icon of its own show Qinglan's.
    QApplication::setWindowIcon(AppIcon());
    const QString programDir = QApplication::applicationDirPath();
    QString dataDir = ResolveDataDir(parser.value(dataDirOption), programDir);
    DialogMessageSink messages;
    if (!EnsureDataDir(dataDir, messages))
        return 1;

    // One instance per data folder; a stale lock of a crashed run is taken over.
    // A second start ends quietly; a folder that cannot be written is a failure.
    DataDirLockRefusal refusal = DataDirLockRefusal::None;
    std::unique_ptr<QLockFile> lock = LockDataDir(dataDir, messages, &refusal);
    if (!lock)
        return refusal == DataDirLockRefusal::Running ? 0 : 1;
    // Earlier versions kept the data one folder further down; it moves up once. Should that fail,
    // this run works on the folder where the data still is.
    if (QDir::cleanPath(dataDir) == QDir::cleanPath(DefaultDataDir())) {
        const QString used = MoveEarlierDataFolder(EarlierDefaultDataDir(), dataDir, messages);
        if (used != dataDir) {
            lock.reset();
            dataDir = used;
            lock = LockDataDir(dataDir, messages, &refusal);
            if (!lock)
                return refusal == DataDirLockRefusal::Running ? 0 : 1;
        }
    }

    // QSettings reads its file itself and would wait on a FIFO forever: anything but a regular
    // file is refused before it is read.
    const QString iniPath = QDir(dataDir).filePath(QStringLiteral("settings.ini"));
    if (IsOtherThanRegularFile(QFile::encodeName(iniPath).toStdString())) {
        const QString refusal = Q(NotRegularFileText(QDir::toNativeSeparators(iniPath).toStdString()));
        std::cerr << "qinglan: " << refusal.toStdString() << "\n";
        messages.show(nullptr, QCoreApplication::applicationName(), refusal, MessageIcon::Error);
        return 1;
    }
    Settings settings(iniPath);
    SystemClock clock;
    KeychainSecretStore secrets;
    AppServices services{settings, messages, clock, secrets};
    services.dataDir = dataDir;
    services.programDir = programDir;
    services.planService = std::make_unique<net::PlanServiceClient>(PlanServiceConfigFrom(settings));
    services.configDb = OpenConfigDb(dataDir, messages, clock.now().date());
    if (services.configDb) {
        try {
            services.configDb->completeFirstRun();
            services.configDb->recordInstalledVersion(QINGLAN_VERSION);
        } catch (const std::exception& e) {
            messages.show(nullptr, QStringLiteral("提示"), QString::fromUtf8(e.what()), MessageIcon::Error);
        }
    }

    auto* login = new LoginWindow(services);
    QObject::connect(login, &LoginWindow::signedIn, login, [&services] {
        auto* window = new MainWindow(services);
        window->show();
        window->startBackgroundWork();
    });
    // Once the updater has taken over, this run ends and gives up the data folder's lock, which
    // the updater waits for before it starts the program again.
    QObject::connect(login, &LoginWindow::handedOverToUpdater, &application, [] { QCoreApplication::exit(0); });
    login->show();
    const int code = QApplication::exec();
    // A worker still reading when the last window closed is not waited for without end: after a
    // short grace the data folder is let go and the run ends without it.
    if (!QThreadPool::globalInstance()->waitForDone(kWorkerGraceMs)) {
        settings.sync();
        services.configDb.reset();
        lock.reset();
        std::cout.flush();
        std::cerr.flush();
        std::_Exit(code);
    }
    return code;
}

} // namespace qinglan::app
