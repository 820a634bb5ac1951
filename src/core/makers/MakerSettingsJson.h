#pragma once

#include "FiveStarMaker.h"
#include "ThreeStarMaker.h"
#include "TwoStarMaker.h"
#include "model/Result.h"

#include <string>
#include <string_view>

namespace qinglan::makers {

// The settings file of a maker, shared by the windows' presets and qinglan-tool. An absent key
// keeps the window's initial state; an unknown key, a value of the wrong type or out of range is
// an error that names the key.
Result<TwoStarSettings> TwoStarSettingsFromJson(std::string_view text);
Result<ThreeStarSettings> ThreeStarSettingsFromJson(std::string_view text);
Result<FiveStarSettings> FiveStarSettingsFromJson(std::string_view text);

// Every key, so that loading the file gives back exactly these settings.
std::string TwoStarSettingsToJson(const TwoStarSettings& settings);
std::string ThreeStarSettingsToJson(const ThreeStarSettings& settings);
std::string FiveStarSettingsToJson(const FiveStarSettings& settings);

} // namespace qinglan::makers
