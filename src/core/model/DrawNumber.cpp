/*
 * Checks draw-number text and handles position sets, which are stored as a bit mask indexed by
 * position 1-5 with bit 0 unused. parse builds the mask, contains reads it, and SubNumber picks
 * the digits of a draw number at the set's positions.
 */
#include "DrawNumber.h"

#include <algorithm>

namespace qinglan {

bool IsDigitText(std::string_view text)
{
    // Empty text counts as digit text.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsDrawNumber(std::string_view text)
{
    return text.size() == kDrawDigits && IsDigitText(text);
}

Result<PositionSet> PositionSet::parse(std::string_view text)
{
    if (text.empty())
        return Error{"位置为空"};
    PositionSet set;
    // Starting at 0 and requiring each position to be above the last keeps sets strictly
    // ascending, so "33" and "53" fail. Example "345" sets bits 3, 4 and 5, giving mask 56.
    int previous = 0;
    for (char c : text) {
        const int position = c - '0';
        if (position < 1 || position > 5 || position <= previous)
            return Error{"无效的位置：" + std::string(text)};
        set.m_mask |= 1U << position;
        previous = position;
    }
    return set;
}

std::optional<PositionSet> PositionSet::fromGroupName(std::string_view name)
{
    for (const auto& group : kNamedPositionGroups) {
        if (group.name == name)
            return parse(group.positions).value();
    }
    return std::nullopt;
}

int PositionSet::size() const
{
    int count = 0;
    for (int p = 1; p <= 5; ++p)
        count += contains(p) ? 1 : 0;
    return count;
}

std::string PositionSet::text() const
{
    std::string out;
    for (int p = 1; p <= 5; ++p) {
        if (contains(p))
            out += static_cast<char>('0' + p);
    }
    return out;
}

Result<std::string> SubNumber(std::string_view drawNumber, const PositionSet& positions)
{
    if (!IsDrawNumber(drawNumber))
        return Error{"不是五位开奖号：" + std::string(drawNumber)};
    std::string out;
    // Example 80317 with "345": positions 3, 4 and 5 give "317". An empty set gives the empty
    // string.
    for (int p = 1; p <= 5; ++p) {
        if (positions.contains(p))
            out += drawNumber[static_cast<std::size_t>(p - 1)];
    }
    return out;
}

} // namespace qinglan
