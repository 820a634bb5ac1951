// The play name on the first line, the plan's number text after it.
#include "FuzzInput.h"
#include "plans/PlanConversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto [play, numbers] = qinglan::fuzz::SplitAtNewline(qinglan::fuzz::AsText(data, size));
    (void)qinglan::ConvertPlanToBets(play, numbers);
    return 0;
}
