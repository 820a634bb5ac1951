#pragma once

#include "HttpClient.h"
#include "plans/PlanGrid.h"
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
    qint64 maxReplyBytes = HttpClient::kDefaultMaxReplyBytes;
};

// The one place that builds the plan service's requests: paths, cache-busters, encoded values,
// fixed headers and form bodies.
class PlanServiceClient : public QObject
{
    Q_OBJECT

public:
    explicit PlanServiceClient(PlanServiceConfig config, QObject* parent = nullptr);

    const PlanServiceConfig& config() const { return m_config; }
    // The request shared by the login, the plan lists and rankings: a newer request on it abandons
    // the older.
    RequestChannel& sharedChannel() { return m_sharedChannel; }
    // The request of the plan contents: a newer plan abandons the older. Apart from the lists, so
    // that a list click never leaves a plan waiting for good and a plan click never leaves the page
    // moved without its list.
    RequestChannel& contentChannel() { return m_contentChannel; }

    // The notice Readme.rtf: its first kNoticeMaxBytes and one byte more, never the rest.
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

    // The plan browser's lists. The plan list, the ranking and the complimentary list go through the
    // shared request; the play list and the play ranking are requests of their own.
    void fetchPlanList(PlanSource source, int page, const QString& account, ReplyHandler done);
    void fetchPlanRanking(PlanSource source, int page, const QDateTime& now, ReplyHandler done);
    void fetchPlayList(PlanSource source, const QString& account, ReplyHandler done);
    void fetchPlayRanking(PlanSource source, const QString& account, const QString& playName, ReplyHandler done,
                          RequestChannel* channel);

    // A plan's text, on the content request. Source 1 names its plan pages by path (play ranking) or
    // gives the page's address through GetContent first.
    void fetchOwnPlanPage(const QString& path, ReplyHandler done);
    void fetchContentAddress(const QString& account, const QString& planName, ReplyHandler done);
    void fetchPlanPageAt(const QUrl& address, ReplyHandler done);
    void fetchSecondPlan(const QString& account, ListMode mode, const QString& planName, const QString& playName,
                         ReplyHandler done);
    // A complimentary plan from line server 0-3; the reply is gb2312.
    void fetchGiftPlan(int line, const QString& path, const QString& account, ReplyHandler done);

    // The ranks of a play's plans over the last periods, newest first.
    void fetchRankChart(int periods, const QString& playClass, const QString& places, const QString& kind,
                        const QString& periodCount, const QString& quantity, ReplyHandler done,
                        RequestChannel* channel);

    // The plans of the second plan server that custom schemes are built from, for a play class
    // ("三星") and a position group ("后三").
    void fetchSchemePlans(const QString& play, const QString& positions, ReplyHandler done);
    // The current proposals of a custom scheme's plans, named by the scheme message.
    void fetchSchemeProposals(const QString& message, ReplyHandler done);

    // A query value of user or plan text: everything but letters, digits and "-_.~" escaped, so
    // no character can end the value or the query.
    static QString QueryValue(const QString& text);

    // "t=" + the millisecond count, unique within a run.
    static QString TickCacheBuster();
    // The URL of a path on a server; the path carries its query already encoded.
    static QUrl At(const QUrl& server, const QString& pathAndQuery);

private:
    const QUrl& serverOf(PlanSource source) const;
    Headers browserHeaders() const;
    Headers formHeaders(const QUrl& referer) const;

    PlanServiceConfig m_config;
    HttpClient m_http;
    RequestChannel m_sharedChannel;
    RequestChannel m_contentChannel;
};

} // namespace qinglan::net
