#pragma once

#include "PlanService.h"
#include "shell/AppServices.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A program environment for window tests: settings, database and data folder in a temporary
// folder, recorded messages, a fake clock, an in-memory secret store, and the local plan service
// started in-process on ephemeral ports.
class AppFixture
{
public:
    explicit AppFixture(qinglan::planserver::PlanServiceConfig config = {})
    {
        using qinglan::planserver::ListenAddress;
        config.planServer = ListenAddress{"127.0.0.1", 0};
        config.secondServer = ListenAddress{"127.0.0.1", 0};
        config.resultsSite = ListenAddress{"127.0.0.1", 0};
        for (auto& line : config.lineServers)
            line = ListenAddress{"127.0.0.1", 0};
        config.presence = ListenAddress{"127.0.0.1", 0};
        service = std::make_unique<qinglan::planserver::PlanService>(config);
        const auto started = service->start();
        if (!started.ok())
            qFatal("plan service did not start: %s", started.error().message.c_str());

        namespace K = qinglan::app::SettingKeys;
        settings = std::make_unique<qinglan::app::Settings>(dir.filePath(QStringLiteral("settings.ini")));
        const auto url = [](const ListenAddress& a) {
            return QStringLiteral("http://%1:%2").arg(QString::fromStdString(a.host)).arg(a.port);
        };
        const auto& bound = started.value();
        settings->set(K::PlanServer, url(bound.planServer));
        settings->set(K::SecondPlanServer, url(bound.secondServer));
        settings->set(K::ResultsSite, url(bound.resultsSite));
        settings->set(K::LineServer1, url(bound.lineServers[0]));
        settings->set(K::LineServer2, url(bound.lineServers[1]));
        settings->set(K::LineServer3, url(bound.lineServers[2]));
        settings->set(K::LineServer4, url(bound.lineServers[3]));
        settings->set(K::PresencePort, bound.presence.port);
        settings->set(K::ConnectTickMs, 10);
        settings->set(K::VersionCheckWaitMs, 15000);
        settings->set(K::RequestTimeoutMs, 10000);

        services = std::make_unique<qinglan::app::AppServices>(*settings, messages, clock, secrets);
        services->dataDir = dir.path();
        services->programDir = dir.filePath(QStringLiteral("bin"));
        services->configDb = std::make_unique<qinglan::ConfigDb>(dir.filePath(QStringLiteral("Config.db")).toStdString());
        services->localVersion = QStringLiteral(QINGLAN_VERSION);
        services->planService =
            std::make_unique<qinglan::net::PlanServiceClient>(qinglan::app::PlanServiceConfigFrom(*settings));
    }

    QTemporaryDir dir;
    std::unique_ptr<qinglan::planserver::PlanService> service;
    std::unique_ptr<qinglan::app::Settings> settings;
    qinglan::app::RecordingMessageSink messages;
    qinglan::app::FakeClock clock{QDateTime(QDate(2016, 12, 1), QTime(9, 55))};
    qinglan::app::MemorySecretStore secrets;
    std::unique_ptr<qinglan::app::AppServices> services;
};

template <class T>
T* Find(QWidget* window, const char* name)
{
    T* child = window->findChild<T*>(QString::fromLatin1(name));
    if (!child)
        qFatal("no child %s", name);
    return child;
}

// Clicks a rich-text link label.
inline void ActivateLink(QObject* label)
{
    QMetaObject::invokeMethod(label, "linkActivated", Q_ARG(QString, QStringLiteral("#")));
}
