/*
 * Checks the scheme window's input and converts between its list rows and saved plans. Validation
 * turns names, plan counts and tolerances into a SchemeNotice refusal, returning the first check
 * that fails or nothing when all pass. CollectChosenPlans turns ticked rows into ChosenPlan
 * entries, and TicksForScheme maps saved plans back to row ticks. Both walk the same top-to-bottom
 * row list, where each group row sets the category for the plan rows after it. Tolerance sets are
 * also written to and read from comma text.
 */
#include "SchemeRules.h"

#include "plans/PlanReplies.h"
#include "text/TextUtil.h"
#include "text/Utf8.h"

#include <algorithm>

namespace qinglan {
namespace {

bool HasQuote(std::string_view name)
{
    // A single or a double quote anywhere refuses the name.
    return Contains(name, "'") || Contains(name, "\"");
}

std::optional<SchemeNotice> CheckPlanCount(int chosenPlans)
{
    // Zero or negative counts get the first notice; for example, 9 chosen plans get the second.
    if (chosenPlans < 1)
        return SchemeNotice{"请最少选择一个计划类型。", SchemeNotice::Icon::Error};
    if (chosenPlans > kMaxSchemePlans)
        return SchemeNotice{"最多只能选择8个计划。", SchemeNotice::Icon::Error};
    return std::nullopt;
}

std::string WithoutBlanks(std::string_view text)
{
    std::string out;
    // Only the ASCII space is dropped, so " 3" becomes "3"; tabs and other blanks stay.
    for (const char c : text) {
        if (c != ' ')
            out += c;
    }
    return out;
}

// "三星后三"; a position group that is the play itself ("五星") is named once.
std::string PlayAndPositions(std::string_view play, std::string_view positions)
{
    // For example, "三星" with "后三" gives "三星后三", while "五星" with "五星" gives "五星".
    return play == positions ? std::string(play) : std::string(play) + std::string(positions);
}

} // namespace

std::vector<ChosenPlan> CollectChosenPlans(const std::vector<SchemeListRow>& rows)
{
    std::vector<ChosenPlan> chosen;
    std::string category;
    // The category carries over from the latest group row, so plan rows above any group row get an
    // empty category.
    for (const auto& row : rows) {
        if (row.isGroup) {
            category = row.text;
        } else if (row.byName) {
            chosen.push_back(ChosenPlan{category, std::string(TrimBlanks(row.text)), SchemePlanMode::ByName});
        } else if (row.byRank) {
            chosen.push_back(ChosenPlan{category, std::string(TrimBlanks(row.rank)), SchemePlanMode::ByRank});
        }
    }
    return chosen;
}

std::string ToleranceText(const std::set<int>& tolerances)
{
    std::string text;
    for (const int value : tolerances)
        text += (text.empty() ? "" : ",") + std::to_string(value);
    return text;
}

std::set<int> ParseToleranceText(std::string_view text)
{
    std::set<int> values;
    for (const auto piece : Split(text, ",")) {
        const auto value = TrimBlanks(piece);
        // Only a single digit from 0 to kMaxTolerance is kept: "3" stays, while "5", "12" and "-1"
        // are dropped; repeats collapse in the set.
        if (value.size() == 1 && value[0] >= '0' && value[0] <= '0' + kMaxTolerance)
            values.insert(value[0] - '0');
    }
    return values;
}

std::optional<SchemeNotice> CheckNewScheme(std::string_view name, int chosenPlans, const std::set<int>& tolerances)
{
    // The length counts code points, not bytes, so a five-character Chinese name passes.
    const std::size_t length = CodePointCount(name);
    if (length < 1 || length > 5)
        return SchemeNotice{"方案名称字数不能超过5个字符。", SchemeNotice::Icon::Question};
    if (HasQuote(name))
        return SchemeNotice{"方案名称请用中英文或数字。", SchemeNotice::Icon::Information};
    if (auto problem = CheckPlanCount(chosenPlans))
        return problem;
    if (tolerances.empty())
        return SchemeNotice{"请最少选择一个容错值，如只选择[0]，即不容错。", SchemeNotice::Icon::Error};
    // rbegin is the largest tolerance. With 3 plans, {0,2} passes but {0,3} is refused, since the
    // tally would then ask for a count of 3 − 3 = 0 agreeing plans.
    if (*tolerances.rbegin() >= chosenPlans)
        return SchemeNotice{"容错值不得大于或等于所选的计划个数。", SchemeNotice::Icon::Error};
    return std::nullopt;
}

std::optional<SchemeNotice> CheckSchemeChanges(std::string_view name, int chosenPlans)
{
    const std::size_t length = CodePointCount(name);
    // Changes allow up to 10 code points, where a new scheme allows 5, and tolerances are not
    // checked here.
    if (length < 1 || length > 10)
        return SchemeNotice{"方案名称字数不能超过10个字符。", SchemeNotice::Icon::Question};
    if (HasQuote(name))
        return SchemeNotice{"方案名称请用中英文或数字。", SchemeNotice::Icon::Information};
    return CheckPlanCount(chosenPlans);
}

std::optional<SchemeNotice> CheckChangesFitScheme(std::string_view name, std::string_view schemePlay,
                                                  std::string_view schemePositions, std::string_view play,
                                                  std::string_view positions)
{
    // Both the play and the positions must match exactly, or the notice names both.
    if (schemePlay == play && schemePositions == positions)
        return std::nullopt;
    return SchemeNotice{"当前方案[" + std::string(name) + "]是" + PlayAndPositions(schemePlay, schemePositions) +
                            "的方案，不能保存" + PlayAndPositions(play, positions) + "的计划。请先选择" +
                            PlayAndPositions(schemePlay, schemePositions) + "。",
                        SchemeNotice::Icon::Information};
}

SchemeNotice SchemeExistsNotice(std::string_view name)
{
    return SchemeNotice{"当前方案[" + std::string(name) + "]已经存在，请重新填写。", SchemeNotice::Icon::Information};
}

SchemeNotice NoSuchSchemeNotice(std::string_view name)
{
    return SchemeNotice{"未找到当前方案[" + std::string(name) + "]，方案名不可更改。", SchemeNotice::Icon::Information};
}

SchemeNotice SchemeSavedNotice()
{
    return SchemeNotice{"保存完毕，在方案列表中双击可查看明细。", SchemeNotice::Icon::Information};
}

std::vector<SchemeTick> TicksForScheme(const std::vector<SchemeListRow>& rows, const std::vector<ChosenPlan>& plans)
{
    std::vector<SchemeTick> ticks;
    for (const auto& plan : plans) {
        // The first group row with the category is used, so duplicate category names resolve to
        // the topmost.
        const auto group = std::find_if(rows.begin(), rows.end(),
                                        [&](const SchemeListRow& row) { return row.isGroup && row.text == plan.category; });
        if (group == rows.end())
            continue;
        // The search runs on past later group rows, so a match may lie under another category.
        const auto found = std::find_if(group, rows.end(), [&](const SchemeListRow& row) {
            if (row.isGroup)
                return false;
            // The rank is compared without spaces, matching the trimmed digits stored at
            // collection; the name is compared exactly.
            return plan.mode == SchemePlanMode::ByName ? row.text == plan.plan : WithoutBlanks(row.rank) == plan.plan;
        });
        if (found != rows.end())
            ticks.push_back(SchemeTick{static_cast<std::size_t>(found - rows.begin()), plan.mode});
    }
    return ticks;
}

} // namespace qinglan
