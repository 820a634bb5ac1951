#pragma once

#include "HttpEndpoint.h"
#include "ServiceData.h"

namespace qinglan::planserver {

// The second plan server (source 2): its lists inside <body>…</body>, its content endpoints, and
// the plan list and current proposals that custom schemes are built from.
class SecondPlanServer
{
public:
    explicit SecondPlanServer(ServiceData& data);

    HttpReply handle(const HttpRequest& request);

    static std::string PlanPagePath(int planId);

private:
    HttpReply planNames(const HttpRequest& request);
    HttpReply content(const HttpRequest& request);
    HttpReply planPage(const HttpRequest& request);
    HttpReply customList(const HttpRequest& request);
    HttpReply customContent(const HttpRequest& request);
    HttpReply page(int planId, bool sections);

    ServiceData& m_data;
};

} // namespace qinglan::planserver
