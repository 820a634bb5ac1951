#pragma once

#include "FilterTable.h"
#include "MakerModel.h"
#include "MakerPipeline.h"
#include "TwoStarMaker.h"

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan::makers {

// A shape of the three-star window: its name, its toggle's tag and what it kills (j, k, l are the
// 百, 十 and 个 digits).
struct ThreeStarShape
{
    std::string_view name;
    std::string_view toggle;
    bool (*kills)(int j, int k, int l);
};

// In the order the window shows them and generation applies them.
const std::array<ThreeStarShape, 12>& ThreeStarShapes();
const ThreeStarShape* FindThreeStarShape(std::string_view name);

// The three-star maker's controls as generation reads them: numbers for 百, 十 and 个.
struct ThreeStarSettings
{
    std::array<std::string, 3> rows{std::string(kAllDigits), std::string(kAllDigits),
                                    std::string(kAllDigits)};
    std::optional<std::string> typed;
    BankerSettings banker;
    std::string combos; // 杀二码组合: two-character entries separated by blanks
    std::set<int> sums;
    std::vector<std::string> roads; // "000" … "222"
    std::set<int> spans;
    std::vector<std::string> size, parity, edge;
    std::string compound; // 杀复式: A*B*C entries
    std::string recent;
    std::string broken;              // 杀断组: A*B*C entries of digit groups
    std::vector<std::string> shapes; // names of the shapes that are on
    Refill refill;                   // "recent" when extracted
    bool operator==(const ThreeStarSettings&) const = default;
};

inline constexpr std::string_view kMessageCompoundFormat = "杀复式数据格式不正确。";
inline constexpr std::string_view kMessageCombosFormat = "二码组合数据格式不正确。";
inline constexpr std::string_view kMessageBrokenFormat = "断组数据格式不正确。";
inline constexpr std::string_view kMessageIncompleteCombo = "所选择的数据不完整。";

std::string ThreeStarBase(const ThreeStarSettings& settings);

// Each filter of the three-star maker once, in the order generation applies them.
const FilterTable<ThreeStarSettings>& FiltersOf(const ThreeStarSettings&);

// "开始做号" of the three-star window.
Result<MakerOutcome> MakeThreeStar(const ThreeStarSettings& settings);

// "添加" of 杀二码组合: first-row digit then second-row digit, after a blank when the box is not empty.
Result<std::string> AddCombo(std::string_view box, std::string_view firstDigit, std::string_view secondDigit);
// "添加" of 杀断组: A*B*C of the three rows' digits, appended unless it already occurs; box trimmed.
Result<std::string> AddBrokenGroup(std::string_view box, const std::array<std::string, 3>& rows);

} // namespace qinglan::makers
