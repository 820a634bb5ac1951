#pragma once

#include <functional>
#include <map>
#include <string>

namespace qinglan::makers {

// How an extraction button filled a box from the draw history: the period count it read and, for
// the boxes that read chosen positions, those positions ("345"; empty for the window's default).
// A back-test fills the box again the same way from the history as it stood before each period.
struct RefillEntry
{
    int periods = 0;
    std::string positions;
    bool operator==(const RefillEntry&) const = default;
};

// By the settings key of the box ("recent", "size" …). A box typed by hand has no entry.
using Refill = std::map<std::string, RefillEntry, std::less<>>;

inline constexpr int kMostRefillPeriods = 99999;

} // namespace qinglan::makers
