#pragma once

#include "HttpClient.h"
#include "model/CivilTime.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

namespace qinglan::net {

// Where the plan service and its companions answer.
struct PlanServiceConfig
{
    QUrl planServer;
    QUrl secondPlanServer;
    QUrl resultsSite;
    QList<QUrl> lineServers;
    QUrl webRegistrationPage;
    QString clientCode;
    int presencePort = 1188;
    int timeoutMs = 30000;
};

// The one place that builds the plan service's requests: paths, cache-busters, encoded values,
// fixed headers and form bodies.
class PlanServiceClient : public QObject
{
    Q_OBJECT

public:
    explicit PlanServiceClient(PlanServiceConfig config, QObject* parent = nullptr);

    const PlanServiceConfig& config() const { return m_config; }
    // The request shared by the login, the plan lists, rankings and contents: a newer request on
    // it abandons the older.
    RequestChannel& sharedChannel() { return m_sharedChannel; }

    void downloadReadme(ProgressHandler progress, ReplyHandler done);
    void checkVersion(ReplyHandler done);
    void login(const QString& account, const QString& password, const QDateTime& now, ReplyHandler done);
    void registerAccount(const QString& account, const QString& password, const QString& repeated,
                         ReplyHandler done);
    void changePassword(const QString& account, const QString& oldPassword, const QString& newPassword,
                        ReplyHandler done);

    // The latest draw "period|number|date" from the plan server.
    void fetchLatestDraw(ReplyHandler done);
    // The results site's trend page of the last 100 periods.
    void fetchTrendPage(ReplyHandler done);
    // The results site's award page of one draw day, asked for plainly: no extra headers, no
    // cache-buster. On `channel` when given, so that its owner can abandon it.
    void fetchAwardPage(Date day, ReplyHandler done, RequestChannel* channel = nullptr);
    // The welcome text shown in the content pane when there is no notice file.
    void fetchWelcome(ReplyHandler done);

    // "t=" + the millisecond count, unique within a run.
    static QString TickCacheBuster();
    // The URL of a path on a server; the path carries its query already encoded.
    static QUrl At(const QUrl& server, const QString& pathAndQuery);

private:
    Headers browserHeaders() const;
    Headers formHeaders(const QUrl& referer) const;

    PlanServiceConfig m_config;
    HttpClient m_http;
    RequestChannel m_sharedChannel;
};

} // namespace qinglan::net
