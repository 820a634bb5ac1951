#include "ServiceClock.h"

#include <ctime>

namespace qinglan::planserver {

LocalTime ServiceClock::machineNow()
{
    // The draw day follows the local clock as it stands, as the desktop program reads it.
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    localtime_r(&t, &parts);
    const Date day{std::chrono::year{parts.tm_year + 1900},
                   std::chrono::month{static_cast<unsigned>(parts.tm_mon + 1)},
                   std::chrono::day{static_cast<unsigned>(parts.tm_mday)}};
    return std::chrono::local_days{day} + std::chrono::hours{parts.tm_hour} +
           std::chrono::minutes{parts.tm_min} + std::chrono::seconds{parts.tm_sec};
}

LocalTime ServiceClock::now() const
{
    return machineNow() + offset();
}

void ServiceClock::moveTo(LocalTime moment)
{
    setOffset(moment - machineNow());
}

} // namespace qinglan::planserver
