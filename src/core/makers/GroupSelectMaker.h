#pragma once

#include "FilterTable.h"
#include "MakerModel.h"
#include "MakerPipeline.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace qinglan::makers {

// Group-select numbers: three digits in non-decreasing order. 组三 has exactly two equal digits
// (90 numbers), 组六 three different ones (120 numbers).
inline constexpr std::string_view kGroupThree = "组三";
inline constexpr std::string_view kGroupSix = "组六";

// The group-select maker's controls as generation reads them.
struct GroupSelectSettings
{
    bool groupThree = true; // 组三
    bool groupSix = true;   // 组六
    std::string digits = "0123456789"; // " 基本号 ": digits a number may hold
    BankerSettings banker;             // banker digits always count once (不计重); countMode is unused
    std::set<int> sums;                // 1-26
    std::set<int> spans;               // 0-9
    std::string combos;                // 杀二码组合: items separated by blanks
    bool operator==(const GroupSelectSettings&) const = default;
};

// Each filter of the group-select maker once, in the order generation applies them.
const FilterTable<GroupSelectSettings>& FiltersOf(const GroupSelectSettings&);

inline constexpr std::string_view kMessageNoGroupKind = "组三或组六最少要选择一种。";
inline constexpr std::string_view kMessageGroupsWithoutGroupCount = "您选择了胆组,但没有选择中出组数。";
inline constexpr std::string_view kMessageNothingToComplement = "请填写需要反集的号码。";

// A message that stops a button's work: title "错误" with the error icon, else "提示" with the
// information icon.
struct GroupSelectNotice
{
    std::string text;
    bool error = false;
    bool operator==(const GroupSelectNotice&) const = default;
};

// What "开始做号" does to the window. The two boxes are cleaned (blanks tidied) once generation gets
// past the banker check, also when the group check then stops it.
struct GroupSelectRun
{
    std::optional<std::string> groups; // the cleaned banker-group box
    std::optional<std::string> combos; // the cleaned two-digit box
    std::optional<GroupSelectNotice> notice;
    std::optional<MakerOutcome> outcome; // none when a check stopped generation
};

// The numbers of the chosen kinds, ascending, joined by single blanks.
std::string GroupSelectBase(bool groupThree, bool groupSix);

// Trimmed, every run of blanks one blank.
std::string CollapseBlanks(std::string_view text);

GroupSelectRun MakeGroupSelect(const GroupSelectSettings& settings);

// "反集": the numbers of the chosen kinds, in base order, whose text does not occur anywhere in the
// result text. A notice instead when no kind is chosen or the result is empty.
struct GroupSelectComplementRun
{
    std::optional<std::string> result;
    std::optional<GroupSelectNotice> notice;
};
GroupSelectComplementRun GroupSelectComplement(bool groupThree, bool groupSix, std::string_view result);

} // namespace qinglan::makers
