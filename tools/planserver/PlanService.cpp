/*
 * Wires every server to one ServiceData, each HTTP server on its own HttpEndpoint and presence on
 * its own thread. start loads the accounts and sets the demo password before binding anything. It
 * then binds in a fixed order: plan server, second server, results site, the line servers,
 * presence. The first failure stops whatever already runs. stop, also run by the destructor, stops
 * presence and every endpoint and drops them. The clock, notice and user calls only forward to the
 * data's clock and the presence server.
 */
#include "PlanService.h"

#include "LineServers.h"
#include "PlanHttpServer.h"
#include "PresenceServer.h"
#include "ResultsSite.h"
#include "SecondPlanServer.h"
#include "ServiceData.h"

namespace qinglan::planserver {

// Member order matters: data comes first so it is built before the servers holding a reference to
// it and destroyed after them.
struct PlanService::Impl
{
    explicit Impl(PlanServiceConfig config)
        : data(std::move(config)), planServer(data), secondServer(data), resultsSite(data), lineServer(data),
          presence(PresenceServer::Options{data.config.notice, data.config.noticeEvery,
                                           data.config.presenceIdle, data.config.presenceMaxClients})
    {
    }

    ServiceData data;
    PlanHttpServer planServer;
    SecondPlanServer secondServer;
    ResultsSite resultsSite;
    LineServer lineServer;
    PresenceServer presence;
    // Holds only endpoints that started, so stop only meets running ones.
    std::vector<std::unique_ptr<HttpEndpoint>> endpoints;
    BoundAddresses bound;
};

PlanService::PlanService(PlanServiceConfig config) : m_impl(std::make_unique<Impl>(std::move(config))) {}

PlanService::~PlanService()
{
    stop();
}

Result<BoundAddresses> PlanService::start()
{
    Impl& impl = *m_impl;
    const PlanServiceConfig& config = impl.data.config;
    if (auto loaded = impl.data.accounts.load(); !loaded)
        return loaded.error();
    if (auto demo = impl.data.accounts.setPassword(config.demoUser, config.demoPassword); !demo)
        return demo.error();

    // An endpoint that fails to bind is destroyed here instead of being kept.
    const auto serve = [&](const ListenAddress& where, HttpHandler handler) -> Result<ListenAddress> {
        auto endpoint = std::make_unique<HttpEndpoint>(std::move(handler));
        auto bound = endpoint->start(where);
        if (bound)
            impl.endpoints.push_back(std::move(endpoint));
        return bound;
    };
    const auto fail = [&](const Error& error) -> Result<BoundAddresses> {
        stop();
        return error;
    };

    auto plan = serve(config.planServer, [&impl](const HttpRequest& r) { return impl.planServer.handle(r); });
    if (!plan)
        return fail(plan.error());
    impl.bound.planServer = *plan;
    // Plan-page links need the bound address, whose port is known only now when 0 was asked for.
    impl.planServer.setOwnAddress(*plan);

    auto second =
        serve(config.secondServer, [&impl](const HttpRequest& r) { return impl.secondServer.handle(r); });
    if (!second)
        return fail(second.error());
    impl.bound.secondServer = *second;

    auto site =
        serve(config.resultsSite, [&impl](const HttpRequest& r) { return impl.resultsSite.handle(r); });
    if (!site)
        return fail(site.error());
    impl.bound.resultsSite = *site;

    // All line servers share one LineServer handler; the index puts each bound address in its
    // slot.
    for (std::size_t i = 0; i < config.lineServers.size(); ++i) {
        auto line =
            serve(config.lineServers[i], [&impl](const HttpRequest& r) { return impl.lineServer.handle(r); });
        if (!line)
            return fail(line.error());
        impl.bound.lineServers[i] = *line;
    }

    auto presence = impl.presence.start(config.presence);
    if (!presence)
        return fail(presence.error());
    impl.bound.presence = *presence;
    return impl.bound;
}

void PlanService::stop()
{
    m_impl->presence.stop();
    for (auto& endpoint : m_impl->endpoints)
        endpoint->stop();
    m_impl->endpoints.clear();
}

const BoundAddresses& PlanService::addresses() const
{
    return m_impl->bound;
}

LocalTime PlanService::now() const
{
    return m_impl->data.clock.now();
}

std::chrono::seconds PlanService::clockOffset() const
{
    return m_impl->data.clock.offset();
}

void PlanService::setClockOffset(std::chrono::seconds offset)
{
    m_impl->data.clock.setOffset(offset);
}

void PlanService::setClockTo(LocalTime moment)
{
    m_impl->data.clock.moveTo(moment);
}

int PlanService::pushNotice(std::string_view text)
{
    return m_impl->presence.pushNotice(text);
}

std::vector<std::string> PlanService::onlineUsers() const
{
    return m_impl->presence.onlineUsers();
}

const DrawSource& PlanService::draws() const
{
    return m_impl->data.draws;
}

} // namespace qinglan::planserver
