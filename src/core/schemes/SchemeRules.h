#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan {

// One row of the scheme window's plan list, top to bottom: a category's group row or a plan row
// under it with its two tick boxes.
struct SchemeListRow
{
    bool isGroup = false;
    std::string text; // the category of a group row, the plan's name of a plan row
    std::string rank; // the rank column as shown (" 3"); empty on a group row
    bool byName = false;
    bool byRank = false;
};

enum class SchemePlanMode { ByName = 0, ByRank = 1 };

// A plan chosen for a scheme: the category of the group row above it and its name or rank digits.
struct ChosenPlan
{
    std::string category;
    std::string plan;
    SchemePlanMode mode = SchemePlanMode::ByName;
    bool operator==(const ChosenPlan&) const = default;
};

// The ticked plan rows, top to bottom: by name (trimmed name) where the name box is ticked,
// otherwise by rank (trimmed rank digits) where the rank box is.
std::vector<ChosenPlan> CollectChosenPlans(const std::vector<SchemeListRow>& rows);

// The tolerance values, ascending, joined by "," ("0,2"), as a scheme stores them.
std::string ToleranceText(const std::set<int>& tolerances);
// The values 0-4 named in a stored tolerance text; anything else in it is ignored.
std::set<int> ParseToleranceText(std::string_view text);

// A refusal of the scheme window, shown in a box titled "提示" with its icon.
struct SchemeNotice
{
    enum class Icon { Information, Question, Error };
    std::string text;
    Icon icon = Icon::Information;
};

inline constexpr int kMaxSchemePlans = 8;
inline constexpr int kMaxTolerance = 4;

// The checks of "保存方案", in order: the name (1-5 characters, no quote), the number of chosen
// plans (1-8), the tolerance values (at least one, each smaller than the number of plans).
std::optional<SchemeNotice> CheckNewScheme(std::string_view name, int chosenPlans, const std::set<int>& tolerances);
// The checks of "保存修改": the name (1-10 characters, no quote) and the number of chosen plans.
// The tolerance plays no part: changes keep the stored one.
std::optional<SchemeNotice> CheckSchemeChanges(std::string_view name, int chosenPlans);

// "保存修改" writes the ticked plans into the named scheme. Plans of another play or position
// group would never be ticked when the scheme is opened again (its list is that of its own play),
// so the change is refused unless the play and position group are the scheme's own.
std::optional<SchemeNotice> CheckChangesFitScheme(std::string_view name, std::string_view schemePlay,
                                                  std::string_view schemePositions, std::string_view play,
                                                  std::string_view positions);

// "测试" with no plan ticked asks the server nothing: there is nothing to tally. The window says
// so in its status line, where the test's other outcomes are said.
inline constexpr std::string_view kNoPlanTickedForTest = "没有勾选计划，未测试：请最少选择一个计划类型。";

SchemeNotice SchemeExistsNotice(std::string_view name);
SchemeNotice NoSuchSchemeNotice(std::string_view name);
SchemeNotice SchemeSavedNotice();

// The tick that opening a saved scheme puts on a plan row.
struct SchemeTick
{
    std::size_t row = 0;
    SchemePlanMode mode = SchemePlanMode::ByName;
    bool operator==(const SchemeTick&) const = default;
};

// Where a saved scheme's plans are ticked: for each plan, the group row whose text is its category,
// then from there down the first plan row whose name (by name) or whose rank without blanks (by
// rank) is the stored text. That row may lie under a later category when the plan's own category
// has fewer plans now; a plan that is found nowhere is not ticked.
std::vector<SchemeTick> TicksForScheme(const std::vector<SchemeListRow>& rows, const std::vector<ChosenPlan>& plans);

} // namespace qinglan
