// The text of a plan pane, as the content reply fills it.
#include "FuzzInput.h"
#include "plans/PlanContent.h"
#include "plans/PlanConversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto pane = qinglan::fuzz::AsText(data, size);
    (void)qinglan::ExtractWaitingNumbers(pane);
    (void)qinglan::WaitingText(pane);
    (void)qinglan::PaneBetCount(pane);
    (void)qinglan::CleanIntersectionSelection(pane);
    return 0;
}
