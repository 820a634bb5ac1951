#pragma once

#include <array>
#include <string_view>

namespace qinglan {

// The digit classes, in the order of the quick-select buttons of a number row.
enum class DigitClass { Big, Small, Odd, Even, Edge, Middle, Road0, Road12 };

struct DigitClassInfo
{
    DigitClass digitClass;
    std::string_view name;        // as the windows show it: 大, 小, 奇 …
    std::string_view digits;      // the class's digits, ascending
    std::string_view quickSelect; // what a quick-select button adds: a blank, then the digits
};

inline constexpr std::array<DigitClassInfo, 8> kDigitClasses = {{
    {DigitClass::Big, "大", "56789", " 56789"},
    {DigitClass::Small, "小", "01234", " 01234"},
    {DigitClass::Odd, "奇", "13579", " 13579"},
    {DigitClass::Even, "偶", "02468", " 02468"},
    {DigitClass::Edge, "边", "01789", " 01789"},
    {DigitClass::Middle, "中", "23456", " 23456"},
    {DigitClass::Road0, "0路", "0369", " 0369"},
    {DigitClass::Road12, "12路", "124578", " 124578"},
}};

constexpr const DigitClassInfo& ClassInfo(DigitClass digitClass)
{
    return kDigitClasses[static_cast<std::size_t>(digitClass)];
}

// Whether the digit 0-9 belongs to the class.
constexpr bool InDigitClass(DigitClass digitClass, int digit)
{
    switch (digitClass) {
    case DigitClass::Big: return digit >= 5;
    case DigitClass::Small: return digit <= 4;
    case DigitClass::Odd: return digit % 2 == 1;
    case DigitClass::Even: return digit % 2 == 0;
    case DigitClass::Edge: return digit <= 1 || digit >= 7;
    case DigitClass::Middle: return digit >= 2 && digit <= 6;
    case DigitClass::Road0: return digit % 3 == 0;
    case DigitClass::Road12: return digit % 3 != 0;
    }
    return false;
}

// The remainder by 3 of a digit is its road: 0路 (0 3 6 9), 1路 (1 4 7), 2路 (2 5 8).
inline constexpr std::array<std::string_view, 3> kRoadNames = {"0路", "1路", "2路"};

} // namespace qinglan
