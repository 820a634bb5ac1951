#pragma once

#include "HttpEndpoint.h"
#include "ServiceData.h"

#include <mutex>

namespace qinglan::planserver {

// The plan server: login, notice file, version check, welcome text, the lists and rankings of
// source 1 and the complimentary list, plan pages, rank chart, latest draw, registration and
// password change.
class PlanHttpServer
{
public:
    explicit PlanHttpServer(ServiceData& data);

    // The address plan-page links fall back to when a request names no host.
    void setOwnAddress(const ListenAddress& address);

    HttpReply handle(const HttpRequest& request);

    // Where the plan pages of source 1 live; "{id}" is the plan's number.
    static std::string PlanPagePath(int planId);
    // Where the line servers keep a complimentary plan.
    static std::string GiftPagePath(int planId);

private:
    HttpReply login(const HttpRequest& request);
    HttpReply readme();
    HttpReply checkVersion();
    HttpReply planNames(const HttpRequest& request);
    HttpReply contentAddress(const HttpRequest& request);
    HttpReply planPage(const HttpRequest& request);
    HttpReply rankChart(const HttpRequest& request);
    HttpReply latestDraw();
    HttpReply registerUser(const HttpRequest& request);
    HttpReply editPassword(const HttpRequest& request);

    ServiceData& m_data;
    std::mutex m_addressMutex;
    std::string m_ownAddress;
};

} // namespace qinglan::planserver
