#pragma once

#include "Clock.h"
#include "MessageSink.h"
#include "SecretStore.h"
#include "Settings.h"

#include <QString>

#include <memory>
#include <string_view>

#include "ConfigDb.h"
#include "PlanServiceClient.h"
#include "model/CivilTime.h"

namespace qinglan::app {

// What every window shares for the whole run: the one settings object, message sink, clock,
// secret store, the configuration database and who is signed in.
struct AppServices
{
    AppServices(Settings& settings, MessageSink& messages, Clock& clock, SecretStore& secrets)
        : settings(settings), messages(messages), clock(clock), secrets(secrets)
    {
    }

    Settings& settings;
    MessageSink& messages;
    Clock& clock;
    SecretStore& secrets;
    // Null when it could not be opened, and once the updater takes over.
    std::unique_ptr<ConfigDb> configDb;
    // The plan service, built from the settings once at start.
    std::unique_ptr<net::PlanServiceClient> planService;
    QString dataDir;
    QString programDir;     // where qinglan and its companion programs live
    QString localVersion;   // the installed version, from the ver table
    QString currentUser;    // the signed-in account, empty before login
};

} // namespace qinglan::app

namespace qinglan::app {

// The plan service's addresses as the settings give them.
net::PlanServiceConfig PlanServiceConfigFrom(const Settings& settings);

// A QString from a core UTF-8 text.
inline QString Q(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace qinglan::app

#include <QDateTime>

namespace qinglan::app {

// The Qt clock's dates and times in the core's terms.
inline Date ToDate(const QDate& date)
{
    return Date{std::chrono::year{date.year()}, std::chrono::month{static_cast<unsigned>(date.month())},
                std::chrono::day{static_cast<unsigned>(date.day())}};
}
inline LocalTime ToLocalTime(const QDateTime& time)
{
    const QTime clock = time.time();
    return StartOf(ToDate(time.date())) + std::chrono::hours{clock.hour()} + std::chrono::minutes{clock.minute()} +
           std::chrono::seconds{clock.second()};
}

} // namespace qinglan::app
