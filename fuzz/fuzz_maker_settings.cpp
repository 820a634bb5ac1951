// A maker settings file (the presets and qinglan-tool make --settings) of every maker. What is read
// must write back into a file that reads again to the same settings and writes the same text.
#include "FuzzInput.h"
#include "makers/MakerSettingsJson.h"

#include <cstdlib>

namespace {

template <class Read, class Write> void RoundTrip(std::string_view text, Read read, Write write)
{
    const auto settings = read(text);
    if (!settings)
        return;
    const std::string written = write(*settings);
    const auto again = read(written);
    if (!again || !(*again == *settings) || write(*again) != written)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qinglan::makers;
    const auto text = qinglan::fuzz::AsText(data, size);
    RoundTrip(text, TwoStarSettingsFromJson, TwoStarSettingsToJson);
    RoundTrip(text, ThreeStarSettingsFromJson, ThreeStarSettingsToJson);
    RoundTrip(text, FourStarSettingsFromJson, FourStarSettingsToJson);
    RoundTrip(text, FiveStarSettingsFromJson, FiveStarSettingsToJson);
    RoundTrip(text, GroupSelectSettingsFromJson, GroupSelectSettingsToJson);
    return 0;
}
