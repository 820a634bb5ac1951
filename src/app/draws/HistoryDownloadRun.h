#pragma once

#include "HttpClient.h"
#include "draws/HistoryDownload.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>

namespace qinglan {
class ConfigDb;
}
namespace qinglan::net {
class PlanServiceClient;
}

namespace qinglan::app {

// One history download: reads the award page of every day of the plan, oldest first, one request
// at a time, parses each page on the thread pool and replaces the stored draws of a day that has
// results in one transaction. Cancelling (or destroying the run) abandons the request and any
// page still being parsed, so only whole days are ever written.
class HistoryDownloadRun : public QObject
{
    Q_OBJECT

public:
    HistoryDownloadRun(net::PlanServiceClient& service, ConfigDb* db, HistoryRunPlan plan, QObject* parent = nullptr);
    ~HistoryDownloadRun() override;

    void start();
    void cancel();

    const HistoryRunPlan& plan() const { return m_plan; }
    bool running() const { return m_running; }
    int counted() const { return m_counted; }
    int daysStored() const { return m_daysStored; }

signals:
    // A day's request goes out; the progress bar's new value.
    void dayStarted(int progress);
    // A day's reply is in (or its request failed): the day label's text, yyyy-MM-dd.
    void dayAnswered(const QString& day);
    // The running count of periods read: "(" + n + "/" + N + ")".
    void countChanged(const QString& countText);
    void finished();

private:
    void readDay();
    void onReply(const net::NetReply& reply);
    void onParsed();
    void nextDay();

    net::PlanServiceClient& m_service;
    ConfigDb* m_db;
    HistoryRunPlan m_plan;
    net::RequestChannel m_channel;
    QFutureWatcher<AwardPage>* m_parsing = nullptr;
    std::size_t m_index = 0;
    int m_counted = 0;
    int m_daysStored = 0;
    bool m_running = false;
};

} // namespace qinglan::app
