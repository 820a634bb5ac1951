#pragma once

#include <array>
#include <string>
#include <string_view>

namespace qinglan {

// Attributes of a five-digit number that the five-star database precomputes.

// Shapes of the five digits. Definitions (digits d1..d5 in 万..个 order):
//  上山  rising: every digit greater than the one before it (d1 < d2 < d3 < d4 < d5), e.g. 01369.
//  下山  falling: every digit smaller than the one before it (d1 > d2 > … > d5), e.g. 97520.
//  The run shapes look at the distinct digit values, wherever they stand, and at their maximal
//  runs of consecutive values (9 and 0 are not consecutive). Every number has exactly one:
//  不连  no two values consecutive: 13579, 00000.
//  二连  longest run two values: 12579, 12459 (two such runs count once).
//  三连  a run of three values and no run of two: 12399, 12358.
//  四连  a run of four values: 12349.
//  五连  a run of five values: 34567, 65473.
//  二三连 a run of three values and a run of two: 12356, 89013.
enum class FiveStarShape { Rising, Falling, NoRun, Run2, Run3, Run4, Run5, Run2And3 };

struct FiveStarShapeInfo
{
    FiveStarShape shape;
    std::string_view column; // column of the five-star table, also the name the maker shows
    std::string_view tag;    // tag of the maker's toggle
};

inline constexpr std::array<FiveStarShapeInfo, 8> kFiveStarShapes = {{
    {FiveStarShape::Rising, "上山", "shangshan"},
    {FiveStarShape::Falling, "下山", "xiashan"},
    {FiveStarShape::NoRun, "不连", "bulian"},
    {FiveStarShape::Run2, "二连", "rilian"},
    {FiveStarShape::Run3, "三连", "shanlian"},
    {FiveStarShape::Run4, "四连", "shilian"},
    {FiveStarShape::Run5, "五连", "wulian"},
    {FiveStarShape::Run2And3, "二三连", "rishanlian"},
}};

// Whether a five-digit number has the shape; false for anything that is no five-digit number.
bool HasFiveStarShape(FiveStarShape shape, std::string_view number);

// The group kinds of five digits, named by how many orders the digits can be written in.
inline constexpr std::array<std::string_view, 7> kFiveStarGroupKinds = {"豹子", "组5",  "组10", "组20",
                                                                        "组30", "组60", "组120"};

// The group kind of a five-digit number without padding ("组60"), "豹子" for five equal digits;
// empty for anything that is no five-digit number.
std::string_view FiveStarGroupKind(std::string_view number);

// A pair list as the maker shows it ("3,4,5") and as the database stores it ("3][4][5").
std::string ToStoredListForm(std::string_view displayList);
std::string ToDisplayListForm(std::string_view storedList);

} // namespace qinglan
