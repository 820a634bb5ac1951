/*
 * Runs the download subcommand. It fetches the results page of each day from --from to --to and
 * stores each day's draws in the data folder's Config.db. Before any network use it holds the
 * folder for writing, then checks that the program is not running. It makes sure a Qt application
 * object exists, because the requests run on a QEventLoop. The replies are chained: each reply
 * handler handles its day and then starts the next request. A day that cannot be read is collected
 * as left out, while a failure to store a day stops the whole download.
 */
#include "ConfigDb.h"
#include "HttpClient.h"
#include "PlanServiceClient.h"
#include "ToolCommands.h"
#include "ToolFiles.h"
#include "draws/DownloadLeftOut.h"
#include "draws/HistoryRange.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include "text/BoundedFile.h"

#include <QSettings>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>

namespace qinglan::tool {

namespace fs = std::filesystem;

namespace {

// The program's settings that the download takes, by the keys and defaults of its settings table.
net::PlanServiceConfig ResultsSiteOf(const std::string& dataDir)
{
    const QSettings settings(QDir(QString::fromStdString(dataDir)).filePath(QStringLiteral("settings.ini")),
                             QSettings::IniFormat);
    net::PlanServiceConfig config;
    config.resultsSite =
        QUrl(settings.value(QStringLiteral("Network/ResultsSite"), QStringLiteral("http://127.0.0.1:8603"))
                 .toString());
    config.timeoutMs = net::HttpClient::ClampTimeoutMs(
        settings.value(QStringLiteral("Network/RequestTimeoutMs"), 30000).toInt());
    return config;
}

Date Today()
{
    // The local calendar date, used by PlanHistoryRange to judge the range.
    const QDate today = QDate::currentDate();
    return Date{std::chrono::year{today.year()}, std::chrono::month{static_cast<unsigned>(today.month())},
                std::chrono::day{static_cast<unsigned>(today.day())}};
}

} // namespace

int RunDownload(const Args& args, std::ostream& out, std::ostream& err)
{
    const auto options = ReadDayRangeOptions(args, "download", err);
    if (!options)
        return kExitBadUsage;
    const std::optional<Date>& from = options->from;
    const std::optional<Date>& to = options->to;
    const std::string& dataDirOption = options->dataDir;
    // Both ends of the range are required.
    if (!from || !to)
        return BadUsage(err, "download 缺少 --from 和 --to（起止日期）");
    auto planned = PlanHistoryRange(*from, *to, Today());
    // A range refused by PlanHistoryRange is a usage error, reported with its message.
    if (!planned)
        return BadUsage(err, planned.error().message);
    const HistoryRunPlan plan = std::move(planned).value();

    const std::string dataDir = ResolveToolDataDir(dataDirOption);
    std::error_code error;
    // The error_code form keeps a failure to create the folder from throwing here.
    fs::create_directories(dataDir, error);
    // Held before the program's lock is looked at: a program starting meanwhile sees the hold.
    const auto writing = HoldForWriting(dataDir, err);
    if (!writing)
        return kExitFailed;
    if (const auto refusal = RefuseWriteWhileRunning(dataDir)) {
        err << *refusal << "也可以在青岚的“下载历史开奖号”窗口中按日期下载。\n";
        return kExitFailed;
    }

    // Qt Network needs an application object; a test that runs the tool in-process has one.
    std::optional<QCoreApplication> application;
    // QCoreApplication keeps references to argc and argv for its whole life, so they are static
    // rather than locals.
    static int argc = 1;
    static char name[] = "qinglan-tool";
    static char* argv[] = {name, nullptr};
    // An application object is created only when none exists yet. `application` destroys it when
    // the function returns.
    if (!QCoreApplication::instance())
        application.emplace(argc, argv);

    // The settings file is read by QSettings, which would wait on a FIFO: looked at first.
    if (const std::string ini = (fs::path(dataDir) / "settings.ini").string(); IsOtherThanRegularFile(ini))
        return RefusedInput(err, NotRegularFileText(ini));
    try {
        ConfigDb db((fs::path(dataDir) / "Config.db").string());
        net::PlanServiceClient client(ResultsSiteOf(dataDir));
        std::vector<LeftOutDay> leftOut;
        std::optional<std::string> stopped;
        QEventLoop loop;
        std::size_t index = 0;
        // One day after another, as the window does: a page replaces its day only when it reads
        // whole and is no shorter than what is stored.
        std::function<void()> next = [&] {
            if (index >= plan.days.size() || stopped) {
                loop.quit();
                return;
            }
            const Date day = plan.days[index];
            // The day is captured by value, because index moves on before a later reply for
            // another day can arrive.
            client.fetchAwardPage(day, [&, day](const net::NetReply& reply) {
                const std::string date = FormatDate(day);
                err << date << " (" << index + 1 << '/' << plan.days.size() << ")\n";
                if (!reply.ok) {
                    const QString why = net::FailureReason(reply);
                    leftOut.push_back({day, UnreadReason(why.toStdString())});
                } else {
                    const AwardPage page = ParseAwardPage(
                        std::string_view(reply.body.constData(), static_cast<std::size_t>(reply.body.size())),
                        day);
                    const LocalTime now = ToolNow();
                    // A page that reads but still has a reason to be left out, judged against the
                    // current time, is recorded with that reason and not stored.
                    if (auto reason = LeftOutReason(page, now)) {
                        leftOut.push_back({day, std::move(*reason)});
                    } else {
                        try {
                            // The stored draw count for the day is passed so that the page
                            // replaces the day only when replacesDay allows it.
                            if (page.replacesDay(db.drawCountOn(date), now)) {
                                std::vector<DrawRecord> rows;
                                for (const auto& draw : page.draws)
                                    rows.push_back(
                                        DrawRecord{draw.date, draw.period, draw.number, draw.serial()});
                                db.replaceDay(date, rows);
                            }
                        } catch (const std::exception& e) {
                            // A store failure sets stopped, so the following call to next() quits
                            // the loop instead of fetching the next day.
                            stopped = date + " 的开奖号无法保存，下载已停止。\n" + e.what();
                        }
                    }
                }
                ++index;
                next();
            });
        };
        next();
        // The loop runs only while days remain. If every handler ran before this point, the last
        // quit() has already happened, and a loop started now would have nothing to end it.
        if (!stopped && index < plan.days.size())
            loop.exec();
        if (stopped) {
            err << *stopped << '\n';
            return kExitFailed;
        }
        out << DownloadEndText(plan.days.size(), leftOut) << '\n';
        // A day left out makes the exit code a failure, even though the summary is printed.
        return leftOut.empty() ? kExitOk : kExitFailed;
    } catch (const std::exception& e) {
        err << e.what() << '\n';
        return kExitFailed;
    }
}

} // namespace qinglan::tool
