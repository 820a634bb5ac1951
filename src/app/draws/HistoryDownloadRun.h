#pragma once

#include "HttpClient.h"
#include "draws/DownloadLeftOut.h"
#include "draws/HistoryDownload.h"
#include "shell/BackgroundJob.h"

#include <QObject>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace qinglan {
class ConfigDb;
}
namespace qinglan::net {
class PlanServiceClient;
}

namespace qinglan::app {

class Clock;

// One history download: reads the award page of every day of the plan, oldest first, parses each
// page on the thread pool and replaces the stored draws of a day whose page reads complete, and
// no shorter than what is stored, in one transaction. A day that cannot be written stops the run:
// the next days would fail alike (a full disk, a read-only file). Days are handled strictly in order, but a few pages are asked for ahead so that the
// run does not wait a whole round trip per day. Cancelling (or destroying the run) abandons the
// requests and any page still being parsed, so only whole days are ever written.
class HistoryDownloadRun : public QObject
{
    Q_OBJECT

public:
    // clock: the program's clock; a page listing draws still to come by it replaces no day.
    HistoryDownloadRun(net::PlanServiceClient& service, ConfigDb* db, HistoryRunPlan plan, const Clock& clock,
                       QObject* parent = nullptr);
    ~HistoryDownloadRun() override;

    void start();
    void cancel();

    const HistoryRunPlan& plan() const { return m_plan; }
    bool running() const { return m_running; }
    int counted() const { return m_counted; }
    int daysStored() const { return m_daysStored; }
    // The days of the run so far whose page was not read or did not replace them, with why.
    const std::vector<LeftOutDay>& leftOut() const { return m_leftOut; }

    // Pages asked for ahead of the day being handled, the one in hand included.
    static constexpr std::size_t kPagesInFlight = 3;

signals:
    // A day's turn has come; the progress bar's new value.
    void dayStarted(int progress);
    // A day's reply is in (or its request failed): the day label's text, yyyy-MM-dd.
    void dayAnswered(const QString& day);
    // The running count of periods read: "(" + n + "/" + N + ")".
    void countChanged(const QString& countText);
    void finished();
    // A day could not be written: the run has stopped there, and the text says which day and why.
    void failed(const QString& message);

private:
    void requestAhead();
    void beginDay();
    void onReply(std::size_t dayIndex, const net::NetReply& reply);
    void handleReply();
    void onParsed(const AwardPage& page);
    void nextDay();

    net::PlanServiceClient& m_service;
    ConfigDb* m_db;
    HistoryRunPlan m_plan;
    const Clock& m_clock;
    // Day i is asked for on channel i % kPagesInFlight, which day i - kPagesInFlight has left.
    std::array<net::RequestChannel, kPagesInFlight> m_channels;
    std::vector<std::optional<net::NetReply>> m_replies; // by day, until the day is handled
    BackgroundJob<AwardPage> m_parsing{this};
    std::size_t m_index = 0;     // the day being handled
    std::size_t m_requested = 0; // days asked for so far
    int m_counted = 0;
    int m_daysStored = 0;
    std::vector<LeftOutDay> m_leftOut;
    bool m_running = false;
};

} // namespace qinglan::app
