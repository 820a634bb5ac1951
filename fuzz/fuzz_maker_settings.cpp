// A maker settings file (the presets and qinglan-tool make --settings). What is read must write
// back into a file that reads again.
#include "FuzzInput.h"
#include "makers/MakerSettingsJson.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qinglan::makers;
    const auto text = qinglan::fuzz::AsText(data, size);
    if (const auto two = TwoStarSettingsFromJson(text)) {
        if (!TwoStarSettingsFromJson(TwoStarSettingsToJson(*two)))
            std::abort();
    }
    if (const auto three = ThreeStarSettingsFromJson(text)) {
        if (!ThreeStarSettingsFromJson(ThreeStarSettingsToJson(*three)))
            std::abort();
    }
    return 0;
}
