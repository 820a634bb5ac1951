#pragma once

#include "FourStarMaker.h"
#include "GroupSelectMaker.h"
#include "FiveStarMaker.h"
#include "ThreeStarMaker.h"
#include "TwoStarMaker.h"
#include "model/Result.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace qinglan::makers {

// A settings file is a few kilobytes; anything past this is not one and is not read further.
inline constexpr std::size_t kMaxSettingsFileBytes = 16 * 1024 * 1024;

// The settings file of a maker, shared by the windows' presets and qinglan-tool. An absent key
// keeps the window's initial state; an unknown key, a value of the wrong type or out of range is
// an error that names the key.
//
// "refill" records the boxes that an extraction button filled, as an object from the box's key to
// {"periods": N} with "positions" where the box reads chosen positions: "recent" (two-, three-,
// four-star), "roadText" (four-, five-star), "size", "parity", "edge", "pairSums", "pairDiffs"
// (five-star). It is written only when some box was extracted.
Result<TwoStarSettings> TwoStarSettingsFromJson(std::string_view text);
Result<ThreeStarSettings> ThreeStarSettingsFromJson(std::string_view text);
Result<FiveStarSettings> FiveStarSettingsFromJson(std::string_view text);

// Every key, so that loading the file gives back exactly these settings.
std::string TwoStarSettingsToJson(const TwoStarSettings& settings);
std::string ThreeStarSettingsToJson(const ThreeStarSettings& settings);
std::string FiveStarSettingsToJson(const FiveStarSettings& settings);

// The four-star maker's file: the shared keys (without "roads" and "compound") with "combos",
// the three-digit combination text, and "roadText", the 012-road box text.
Result<FourStarSettings> FourStarSettingsFromJson(std::string_view text);
std::string FourStarSettingsToJson(const FourStarSettings& settings);
// The group-select maker's file: "kinds" (组三, 组六), "rows" one digit string, the banker keys,
// "sums" 1-26, "spans", "combos".
Result<GroupSelectSettings> GroupSelectSettingsFromJson(std::string_view text);

// The reader of a maker's settings, chosen by the settings type.
template <class S> Result<S> SettingsFromJson(std::string_view text)
{
    if constexpr (std::is_same_v<S, TwoStarSettings>)
        return TwoStarSettingsFromJson(text);
    else if constexpr (std::is_same_v<S, ThreeStarSettings>)
        return ThreeStarSettingsFromJson(text);
    else if constexpr (std::is_same_v<S, FourStarSettings>)
        return FourStarSettingsFromJson(text);
    else if constexpr (std::is_same_v<S, FiveStarSettings>)
        return FiveStarSettingsFromJson(text);
    else
        return GroupSelectSettingsFromJson(text);
}
std::string GroupSelectSettingsToJson(const GroupSelectSettings& settings);

} // namespace qinglan::makers
