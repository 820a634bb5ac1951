// The second plan server's plan list for the scheme window, and the typed tolerance text.
#include "FuzzInput.h"
#include "schemes/SchemePlanList.h"
#include "schemes/SchemeRules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto reply = qinglan::fuzz::AsText(data, size);
    for (const auto& category : qinglan::ParseSchemePlanList(reply)) {
        (void)category;
    }
    (void)qinglan::ParseToleranceText(reply);
    (void)qinglan::HitRateText(reply);
    return 0;
}
