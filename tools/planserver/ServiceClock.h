#pragma once

#include "model/CivilTime.h"

#include <atomic>
#include <chrono>

namespace qinglan::planserver {

// The service's notion of "now": the machine's local wall clock moved by an offset, so that a test
// or a demonstration can put the whole service at any moment of any draw day while time still runs.
class ServiceClock
{
public:
    LocalTime now() const;

    std::chrono::seconds offset() const { return std::chrono::seconds(m_offset.load()); }
    void setOffset(std::chrono::seconds offset) { m_offset.store(offset.count()); }
    // Chooses the offset that makes now() read the given moment.
    void moveTo(LocalTime moment);

    // The machine's local wall clock, without the offset.
    static LocalTime machineNow();

private:
    std::atomic<long long> m_offset{0};
};

} // namespace qinglan::planserver
