#pragma once

#include "PlanService.h"
#include "PlanServiceConfig.h"
#include "model/Result.h"

#include <string>
#include <vector>

namespace qinglan::planserver {

struct ServiceOptions
{
    PlanServiceConfig config;
    bool help = false;
};

// The command line of qinglan-planserver (without the program name).
Result<ServiceOptions> ParseServiceOptions(const std::vector<std::string>& arguments);
std::string ServiceHelpText();
// One line per server with the address it listens on, as printed on start.
std::string DescribeAddresses(const BoundAddresses& addresses);

} // namespace qinglan::planserver
