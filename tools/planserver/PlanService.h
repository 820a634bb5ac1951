#pragma once

#include "PlanServiceConfig.h"
#include "model/Result.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace qinglan::planserver {

class DrawSource;

// The addresses the service actually listens on (ports resolved when 0 was asked for).
struct BoundAddresses
{
    ListenAddress planServer;
    ListenAddress secondServer;
    ListenAddress resultsSite;
    std::array<ListenAddress, 4> lineServers;
    ListenAddress presence;
};

// The whole local plan service in one object: plan server, second plan server, four line servers,
// presence channel and results site, over one set of invented draws, plans and accounts. Tests
// start it in-process on port 0 and ask where it listens.
class PlanService
{
public:
    explicit PlanService(PlanServiceConfig config);
    ~PlanService();
    PlanService(const PlanService&) = delete;
    PlanService& operator=(const PlanService&) = delete;

    // Loads the accounts, ensures the demo account and starts every server; on a failure nothing
    // keeps running.
    Result<BoundAddresses> start();
    void stop();
    const BoundAddresses& addresses() const;

    // The service clock: the machine's local time moved by an offset.
    LocalTime now() const;
    std::chrono::seconds clockOffset() const;
    void setClockOffset(std::chrono::seconds offset);
    void setClockTo(LocalTime moment);

    // Pushes a notice to every presence connection; how many it reached.
    int pushNotice(std::string_view text);
    std::vector<std::string> onlineUsers() const;

    const DrawSource& draws() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace qinglan::planserver
