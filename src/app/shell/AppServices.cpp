/*
 * Turns the stored settings into the plan service's configuration: addresses become URLs, and the
 * timeout and reply-size limit pass through the HTTP client's clamps.
 */
#include "AppServices.h"

namespace qinglan::app {

net::PlanServiceConfig PlanServiceConfigFrom(const Settings& settings)
{
    namespace K = SettingKeys;
    net::PlanServiceConfig config;
    config.planServer = QUrl(settings.get(K::PlanServer));
    config.secondPlanServer = QUrl(settings.get(K::SecondPlanServer));
    config.resultsSite = QUrl(settings.get(K::ResultsSite));
    // The four line servers keep their settings' order, first to fourth.
    config.lineServers = {QUrl(settings.get(K::LineServer1)), QUrl(settings.get(K::LineServer2)),
                          QUrl(settings.get(K::LineServer3)), QUrl(settings.get(K::LineServer4))};
    config.webRegistrationPage = QUrl(settings.get(K::WebRegistrationPage));
    config.clientCode = settings.get(K::ClientCode);
    config.presencePort = settings.get(K::PresencePort);
    config.timeoutMs = net::HttpClient::ClampTimeoutMs(settings.get(K::RequestTimeoutMs));
    // Kilobytes are widened to 64 bits before the multiply, so 512 becomes 524288 bytes before
    // clamping.
    config.maxReplyBytes = net::HttpClient::ClampMaxReplyBytes(qint64{settings.get(K::MaxReplyKB)} * 1024);
    return config;
}

} // namespace qinglan::app
