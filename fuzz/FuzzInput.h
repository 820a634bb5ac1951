#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace qinglan::fuzz {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// Splits an input at its first newline, for parsers that take two texts; without one the first
// part is empty.
inline std::pair<std::string_view, std::string_view> SplitAtNewline(std::string_view text)
{
    const auto newline = text.find('\n');
    if (newline == std::string_view::npos)
        return {std::string_view(), text};
    return {text.substr(0, newline), text.substr(newline + 1)};
}

} // namespace qinglan::fuzz
