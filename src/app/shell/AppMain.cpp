#include "AppMain.h"

#include "AppServices.h"
#include "DataFolder.h"
#include "plans/FrmLogin.h"
#include "plans/FrmMain.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLockFile>
#include <QPointer>

#include <iostream>

namespace qinglan::app {
namespace {

// No components need registering on this platform: the first run only records that it happened.
void FirstRunStep(ConfigDb& db)
{
    const int runCount = db.readRunCount();
    if (runCount == 0)
        db.writeRunCount(runCount + 1);
}

} // namespace

int Main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qinglan"));
    QApplication::setOrganizationName(QStringLiteral("qinglan"));
    QApplication::setApplicationVersion(QStringLiteral(QINGLAN_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("青岚时时彩排名计划 — draw clock, plans and number tools"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDirOption(QStringLiteral("data-dir"),
                                           QStringLiteral("Keep Config.db, settings.ini and Readme.rtf in <dir>."),
                                           QStringLiteral("dir"));
    parser.addOption(dataDirOption);
    parser.process(application);

    const QString programDir = QApplication::applicationDirPath();
    const QString dataDir = ResolveDataDir(parser.value(dataDirOption), programDir);
    DialogMessageSink messages;
    if (!QDir().mkpath(dataDir)) {
        messages.show(nullptr, QStringLiteral("提示"), QStringLiteral("无法创建数据文件夹：%1").arg(dataDir),
                      MessageIcon::Error);
        return 1;
    }

    // One instance per data folder; a stale lock of a crashed run is taken over.
    QLockFile lock(QDir(dataDir).filePath(QStringLiteral("qinglan.lock")));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        messages.show(nullptr, QApplication::applicationName(), QStringLiteral("程序已经在运行！"), MessageIcon::Warning);
        return 0;
    }

    Settings settings(QDir(dataDir).filePath(QStringLiteral("settings.ini")));
    SystemClock clock;
    KeychainSecretStore secrets;
    AppServices services{settings, messages, clock, secrets};
    services.dataDir = dataDir;
    services.programDir = programDir;
    services.planService = std::make_unique<net::PlanServiceClient>(PlanServiceConfigFrom(settings));
    try {
        services.configDb = std::make_unique<ConfigDb>(QDir(dataDir).filePath(QStringLiteral("Config.db")).toStdString());
        FirstRunStep(*services.configDb);
    } catch (const std::exception& e) {
        messages.show(nullptr, QStringLiteral("提示"), QString::fromStdString(e.what()), MessageIcon::Error);
    }

    auto* login = new FrmLogin(services);
    QObject::connect(login, &FrmLogin::signedIn, login, [&services] {
        auto* window = new FrmMain(services);
        window->show();
        window->startBackgroundWork();
    });
    login->show();
    return QApplication::exec();
}

} // namespace qinglan::app
