#pragma once

#include "HttpEndpoint.h"
#include "ServiceData.h"

namespace qinglan::planserver {

// A line server of the complimentary source: its plans' pages as plain text in gb2312. The four
// lines serve the same plans.
class LineServer
{
public:
    explicit LineServer(ServiceData& data);

    HttpReply handle(const HttpRequest& request);

private:
    ServiceData& m_data;
};

} // namespace qinglan::planserver
