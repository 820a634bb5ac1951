#pragma once

#include "HttpEndpoint.h"
#include "ServiceData.h"

namespace qinglan::planserver {

// The public results site: the trend page of the latest periods and one award page per draw day.
class ResultsSite
{
public:
    explicit ResultsSite(ServiceData& data);

    HttpReply handle(const HttpRequest& request);

    // Rows of the trend page: the newest `count` published periods, oldest first.
    std::string trendPage(int count) const;
    // The award page of a day; nothing when the day lies in the future.
    std::optional<std::string> awardPage(Date day) const;

    static constexpr int kDefaultTrendPeriods = 100;
    static constexpr int kMaxTrendPeriods = 1000;

private:
    ServiceData& m_data;
};

} // namespace qinglan::planserver
