#pragma once

#include "Result.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qinglan {

// A draw number is five characters '0'-'9': the digits of 万 千 百 十 个 in that order.
inline constexpr int kDrawDigits = 5;
// Stored in place of a draw number when the source gave no numeric result.
inline constexpr std::string_view kNoDrawResult = "——";

bool IsDigitText(std::string_view text);
bool IsDrawNumber(std::string_view text);

// Positions are numbered 1 (万) to 5 (个) by their place in the draw number.
inline constexpr std::array<std::string_view, 5> kPositionNames = {"万", "千", "百", "十", "个"};
// The labels the number windows show in front of a position's row.
inline constexpr std::array<std::string_view, 5> kPositionLabels = {"万位：", "千位：", "百位：", "十位：",
                                                                    "个位："};

// An ascending set of positions, written as its position numbers ("345" for 百 十 个).
class PositionSet
{
public:
    PositionSet() = default;

    // Accepts strictly ascending position digits 1-5, at least one.
    static Result<PositionSet> parse(std::string_view text);
    // 前二, 后二, 前三, 后三, 前四, 后四 or 五星; nothing for any other name.
    static std::optional<PositionSet> fromGroupName(std::string_view name);

    bool contains(int position) const { return position >= 1 && position <= 5 && (m_mask >> position) & 1U; }
    int size() const;
    std::string text() const;
    bool operator==(const PositionSet&) const = default;

private:
    unsigned m_mask = 0;
};

struct NamedPositionGroup
{
    std::string_view name;
    std::string_view positions;
};

inline constexpr std::array<NamedPositionGroup, 7> kNamedPositionGroups = {{
    {"前二", "12"},
    {"后二", "45"},
    {"前三", "123"},
    {"后三", "345"},
    {"前四", "1234"},
    {"后四", "2345"},
    {"五星", "12345"},
}};

// The digits of a draw number at the positions of the set, in position order (80317, "345" -> 317).
Result<std::string> SubNumber(std::string_view drawNumber, const PositionSet& positions);

} // namespace qinglan
