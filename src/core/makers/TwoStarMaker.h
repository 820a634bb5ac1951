#pragma once

#include "FilterTable.h"
#include "MakerModel.h"
#include "MakerPipeline.h"
#include "Refill.h"

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qinglan::makers {

inline constexpr std::string_view kAllDigits = "0123456789";

// The two-star maker's controls as generation reads them: numbers for 十 and 个.
struct TwoStarSettings
{
    std::array<std::string, 2> rows{std::string(kAllDigits), std::string(kAllDigits)}; // 十位, 个位
    std::optional<std::string> typed; // the typed base; set in typed-base mode
    BankerSettings banker;
    std::set<int> sums;
    std::vector<std::string> roads; // "00" … "22"
    std::set<int> spans;
    std::vector<std::string> size, parity, edge; // "大小", "奇偶", "边中" …
    std::string recent;                          // the recent-numbers box
    std::string compound;                        // 杀垃圾复式: A*B entries separated by blanks
    Refill refill;                               // "recent" when extracted
    bool operator==(const TwoStarSettings&) const = default;
};

inline constexpr std::string_view kMessageJunkCompoundFormat = "杀垃圾复式格式不正确。";
inline constexpr std::string_view kMessageIncompleteBrokenGroup = "所选择的断组数据不完整。";

// The base text T: the typed list tidied, or every pair of row digits; trimmed.
std::string TwoStarBase(const TwoStarSettings& settings);

// Each filter of the two-star maker once, in the order generation applies them.
const FilterTable<TwoStarSettings>& FiltersOf(const TwoStarSettings&);

// "开始做号": the result list and each test's kills, or the message that stopped generation.
Result<MakerOutcome> MakeTwoStar(const TwoStarSettings& settings);

// "加" of 杀垃圾复式: the entry A*B of the two rows' digits appended after a blank unless it already
// occurs in the box; the box trimmed. An error when either row is empty.
Result<std::string> AddJunkCompound(std::string_view box, std::string_view tensDigits,
                                    std::string_view onesDigits);

} // namespace qinglan::makers
