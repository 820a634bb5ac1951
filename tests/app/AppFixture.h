#pragma once

#include "PlanService.h"
#include "makers/MakerPanels.h"
#include "plans/MainWindow.h"
#include "shell/AppServices.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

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

    // Both clocks, the program's and the service's, at one moment.
    void setClocks(const QDateTime& moment)
    {
        clock.set(moment);
        service->setClockTo(qinglan::app::ToLocalTime(moment));
    }

    // Stores draws of 2016-12-01, newest first, serials counting down from the newest.
    void addDraws(const QStringList& numbersNewestFirst)
    {
        int serial = static_cast<int>(numbersNewestFirst.size());
        for (const auto& number : numbersNewestFirst) {
            qinglan::DrawRecord draw;
            draw.date = "2016-12-01";
            draw.serial = serial;
            draw.period = QStringLiteral("161201%1").arg(serial, 3, 10, QLatin1Char('0')).toStdString();
            draw.number = number.toStdString();
            services->configDb->addDrawIfMissing(draw);
            --serial;
        }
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

template <class T>
T* Find(QWidget* window, const QString& name)
{
    return Find<T>(window, qPrintable(name));
}

// Clicks a rich-text link label.
inline void ActivateLink(QObject* label)
{
    QMetaObject::invokeMethod(label, "linkActivated", Q_ARG(QString, QStringLiteral("#")));
}

// Clicks the button of the window with this object name.
inline void Click(QWidget* window, const char* name)
{
    QTest::mouseClick(Find<QAbstractButton>(window, name), Qt::LeftButton);
}

// Clicks "载入设置…" of the maker window and waits until the file is applied or refused (it is
// read off the window's thread).
inline void LoadPreset(QWidget* window)
{
    auto* panel = window->findChild<qinglan::app::ResultPanel*>();
    if (!panel)
        qFatal("no result panel");
    QSignalSpy loaded(panel, &qinglan::app::ResultPanel::presetLoaded);
    Click(window, "loadPresetButton");
    if (!loaded.wait(10000))
        qFatal("the settings file was neither applied nor refused");
}

// Clicks the toggle of a group, found by the group's and the toggle's object names.
inline void Toggle(QWidget* window, const char* group, const char* tag)
{
    QTest::mouseClick(Find<QAbstractButton>(Find<QWidget>(window, group), tag), Qt::LeftButton);
}

inline bool IsOn(QWidget* window, const char* group, const char* tag)
{
    return Find<QAbstractButton>(Find<QWidget>(window, group), tag)->isChecked();
}

// What a text box or a label of the window shows.
inline QString BoxText(QWidget* window, const char* box)
{
    return Find<QPlainTextEdit>(window, box)->toPlainText();
}

inline QString LabelText(QWidget* window, const char* label)
{
    return Find<QLabel>(window, label)->text();
}

// The text of the tool tip on show, as plain text; empty when none is shown.
inline QString ShownToolTip()
{
    if (!QToolTip::isVisible())
        return {};
    QTextDocument document;
    document.setHtml(QToolTip::text());
    return document.toPlainText();
}

// The main window of the signed-in demo user, shown; with background, its start-up loading done.
inline std::unique_ptr<qinglan::app::MainWindow> OpenMainWindow(AppFixture& app, bool background = false)
{
    app.services->currentUser = QStringLiteral("demo");
    auto window = std::make_unique<qinglan::app::MainWindow>(*app.services);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qFatal("the main window was not shown");
    if (background) {
        window->startBackgroundWork();
        if (!QTest::qWaitFor([&] { return window->trendLoadFinished(); }, 15000))
            qFatal("the start-up loading never finished");
    }
    return window;
}

// Answers every file question of a maker's result panel with one path, so that nothing waits for
// a dialog; keeps the folder or file name the panel suggested.
class FixedFileChooser : public qinglan::app::FileChooser
{
public:
    explicit FixedFileChooser(QString path) : m_path(std::move(path)) {}
    QString saveFileName(QWidget*, const QString&, const QString& suggested, const QString&) override
    {
        lastSuggestion = suggested;
        return m_path;
    }
    QString openFileName(QWidget*, const QString&, const QString& folder, const QString&) override
    {
        lastSuggestion = folder;
        return m_path;
    }
    QString lastSuggestion;

private:
    QString m_path;
};
