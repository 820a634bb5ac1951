#include "BettingPlan.h"

#include <cmath>
#include <limits>

namespace qinglan::betting {

std::optional<Fen> FenFromText(std::string_view yuan)
{
    // Whole yuan up to 16 digits keep the fen inside int64 with room for a plan's sums.
    constexpr std::size_t kMostWholeDigits = 16;
    const std::size_t dot = yuan.find('.');
    const std::string_view whole = yuan.substr(0, dot);
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view() : yuan.substr(dot + 1);
    if (whole.empty() || whole.size() > kMostWholeDigits || fraction.size() > 2 ||
        (dot != std::string_view::npos && fraction.empty()))
        return std::nullopt;
    Fen fen = 0;
    for (const char c : whole) {
        if (c < '0' || c > '9')
            return std::nullopt;
        fen = fen * 10 + (c - '0');
    }
    for (std::size_t i = 0; i < 2; ++i) {
        const char c = i < fraction.size() ? fraction[i] : '0';
        if (c < '0' || c > '9')
            return std::nullopt;
        fen = fen * 10 + (c - '0');
    }
    return fen;
}

Fen FenFromYuan(double yuan)
{
    const double fen = std::round(yuan * 100);
    // Out of range (or nan) never turns into an undefined conversion.
    constexpr double kLimit = 9.0e18;
    if (std::isnan(fen))
        return 0;
    if (fen < -kLimit)
        return -static_cast<Fen>(kLimit);
    if (fen > kLimit)
        return static_cast<Fen>(kLimit);
    return static_cast<Fen>(fen);
}

std::string YuanText(Fen fen)
{
    // Through unsigned so that the most negative value has a magnitude too.
    const bool negative = fen < 0;
    const auto magnitude = negative ? 0 - static_cast<std::uint64_t>(fen) : static_cast<std::uint64_t>(fen);
    std::string text = std::to_string(magnitude / 100);
    const auto cents = magnitude % 100;
    text += '.';
    text += static_cast<char>('0' + cents / 10);
    text += static_cast<char>('0' + cents % 10);
    return negative ? "-" + text : text;
}

} // namespace qinglan::betting
