// The history download: parsing award pages, and a whole run of 300 days against the local plan
// service started in-process (request, parse on the pool, one transaction per day).
#include "ConfigDb.h"
#include "PlanService.h"
#include "PlanServiceClient.h"
#include "draws/HistoryDownload.h"
#include "draws/HistoryDownloadRun.h"
#include "draws/PeriodCode.h"
#include "shell/Clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

const qinglan::Date kToday = *qinglan::ParseDate("2016-12-01");

// A whole day in the results site's layout, padded with `padding` bytes of markup per period.
std::string DayPage(std::size_t padding)
{
    std::string page = "<html><body><h1>重庆时时彩 2016-12-01 开奖结果</h1>\r\n<div class=\"lottery-results\">\r\n<ul>\r\n";
    for (int serial = 1; serial <= qinglan::kDrawsPerDay; ++serial) {
        const std::string period = qinglan::MakePeriodCode(kToday, serial);
        page += std::string(padding, ' ') + "<li data-result=\"8 0 3 1 7\" data-period=\"" + period +
                "\"><span class=\"issue\">" + period.substr(6) + "</span> <span class=\"time\">10:00</span> "
                "<span class=\"balls\">8 0 3 1 7</span></li>\r\n";
    }
    return page + "</ul>\r\n</div>\r\n</body>\r\n</html>\r\n";
}

void ParsePage(benchmark::State& state)
{
    const std::string page = DayPage(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto parsed = qinglan::ParseAwardPage(page, kToday);
        if (parsed.draws.size() != 120)
            std::abort();
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(page.size()));
    state.counters["page_bytes"] = static_cast<double>(page.size());
}
// The site's own page (about 18 KB), and one blown up to 8 MB.
BENCHMARK(ParsePage)->Arg(0)->Arg(70000)->Unit(benchmark::kMicrosecond);

// state.range(0): 1 stores every day (one transaction each), 0 only fetches and parses.
void Download300Days(benchmark::State& state)
{
    const bool store = state.range(0) != 0;
    qinglan::planserver::PlanServiceConfig config;
    config.planServer = {"127.0.0.1", 0};
    config.secondServer = {"127.0.0.1", 0};
    config.resultsSite = {"127.0.0.1", 0};
    for (auto& line : config.lineServers)
        line = {"127.0.0.1", 0};
    config.presence = {"127.0.0.1", 0};
    qinglan::planserver::PlanService service(config);
    const auto bound = service.start();
    if (!bound)
        std::abort();
    service.setClockTo(*qinglan::ParseDateTime("2016-12-01 23:59:00"));
    qinglan::net::PlanServiceConfig client;
    client.resultsSite = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(bound.value().resultsSite.port));
    qinglan::net::PlanServiceClient planService(client);

    qinglan::HistoryRunPlan plan;
    plan.periods = 300 * 120;
    plan.dayCount = 299;
    for (int back = 299; back >= 0; --back)
        plan.days.push_back(qinglan::AddDays(kToday, -back));

    int stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        qinglan::ConfigDb db(dir.filePath(QStringLiteral("Config.db")).toStdString());
        state.ResumeTiming();
        // The service's clock: today's last draw is still to come.
        const qinglan::app::FakeClock clock(QDateTime(QDate(2016, 12, 1), QTime(23, 59)));
        qinglan::app::HistoryDownloadRun run(planService, store ? &db : nullptr, plan, clock);
        QEventLoop loop;
        QObject::connect(&run, &qinglan::app::HistoryDownloadRun::finished, &loop, &QEventLoop::quit);
        run.start();
        loop.exec();
        stored = run.daysStored();
        if (store && (stored != 300 || db.recentDraws(100000).size() != 299 * 120 + 119))
            std::abort();
        if (run.counted() != 299 * 120 + 119)
            std::abort();
    }
    state.counters["days_stored"] = stored;
    service.stop();
}
BENCHMARK(Download300Days)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
