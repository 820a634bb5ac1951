/*
 * Reads and writes the plan text and validates plans. ParsePlanText turns full-width separators
 * into ASCII and splits the name from the value at the first colon. It then checks the value
 * against the same caps CheckPlan applies, and PlanText writes that form back. CheckPlan also
 * covers the fields the text never sets (倍数, 限倍, 止损, capital) and returns the first refusal it
 * meets, tagged with the field. FlatPlan builds the fixed plan used as the run before any plan.
 */
#include "BettingPlan.h"
#include "text/TextUtil.h"

#include <charconv>

namespace qinglan::betting {

namespace {

constexpr std::string_view kPlanForms = "利润率:P、翻倍:k、固定:m 或 自定义:1,2,4,8";

// Blanks around the number are allowed, nothing else: an empty text, trailing characters or a
// value outside Number's range give nothing. from_chars reads a leading '-', so "-3" comes back as
// -3 and is left to the callers' lower bounds.
template <class Number> std::optional<Number> WholeNumber(std::string_view text)
{
    text = TrimBlanks(text);
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The colon and comma a Chinese input method types read like their ASCII forms.
std::string AsciiSeparators(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // The full-width '：' and '，' are three bytes each in UTF-8, so a match skips three. Every
    // other byte is copied as it is, which keeps the rest of any multi-byte character intact.
    for (std::size_t i = 0; i < text.size();) {
        if (text.substr(i, 3) == "：") {
            out += ':';
            i += 3;
        } else if (text.substr(i, 3) == "，") {
            out += ',';
            i += 3;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// The message quotes the text as it was typed, before its separators were made ASCII.
Error Bad(std::string_view what, std::string_view text)
{
    return Error{std::string(what) + "，而不是 '" + std::string(text) + "'"};
}

} // namespace

Result<BettingPlan> ParsePlanText(std::string_view text)
{
    // Far longer than any list of kMostCustomSteps multiples; the rest is not read.
    constexpr std::size_t kMostTextBytes = 64 * 1024;
    if (text.size() > kMostTextBytes)
        return Error{"倍投方式至多 " + std::to_string(kMostTextBytes) + " 字节"};
    const std::string ascii = AsciiSeparators(text);
    // Only the first colon splits, so "固定:3:4" leaves the value "3:4", which fails as a number.
    const std::size_t colon = ascii.find(':');
    if (colon == std::string::npos)
        return Bad("倍投方式应为 " + std::string(kPlanForms), text);
    const std::string_view name = TrimBlanks(std::string_view(ascii).substr(0, colon));
    const std::string_view value = std::string_view(ascii).substr(colon + 1);
    BettingPlan plan;
    // The trimmed name must equal one of kPlanKindNames exactly. Each branch fills only its own
    // field and leaves the rest at BettingPlan's defaults.
    if (name == kPlanKindNames[static_cast<int>(PlanKind::Fixed)]) {
        plan.kind = PlanKind::Fixed;
        const auto multiple = WholeNumber<std::int64_t>(value);
        if (!multiple || *multiple < 1 || *multiple > kMostPlanMultiple)
            return Bad("固定的倍数应在 1 到 " + std::to_string(kMostPlanMultiple) + " 之间", text);
        plan.multiple = *multiple;
    } else if (name == kPlanKindNames[static_cast<int>(PlanKind::Doubling)]) {
        plan.kind = PlanKind::Doubling;
        const auto factor = WholeNumber<int>(value);
        if (!factor || *factor < 1 || *factor > kMostPlanMultiple)
            return Bad("翻倍的倍率应在 1 到 " + std::to_string(kMostPlanMultiple) + " 之间", text);
        plan.factor = *factor;
    } else if (name == kPlanKindNames[static_cast<int>(PlanKind::ProfitRate)]) {
        plan.kind = PlanKind::ProfitRate;
        const auto percent = WholeNumber<int>(value);
        if (!percent || *percent < 0 || *percent > kMostProfitPercent)
            return Bad("利润率应在 0 到 " + std::to_string(kMostProfitPercent) + "（%）之间", text);
        plan.profitPercent = *percent;
    } else if (name == kPlanKindNames[static_cast<int>(PlanKind::Custom)]) {
        plan.kind = PlanKind::Custom;
        std::string_view rest = value;
        // Splits at every comma, so "1,2,4,8" gives 1, 2, 4 and 8. An empty piece, as in "1,,2" or
        // from a trailing comma, fails as a number. The count is checked before the push, so the
        // 1001st multiple is refused.
        while (true) {
            const std::size_t comma = rest.find(',');
            const auto multiple = WholeNumber<std::int64_t>(rest.substr(0, comma));
            if (!multiple || *multiple < 1 || *multiple > kMostPlanMultiple)
                return Bad("自定义的倍数应为 1 到 " + std::to_string(kMostPlanMultiple) + " 的整数，用逗号隔开", text);
            if (plan.multiples.size() == static_cast<std::size_t>(kMostCustomSteps))
                return Bad("自定义至多 " + std::to_string(kMostCustomSteps) + " 个倍数", text);
            plan.multiples.push_back(*multiple);
            if (comma == std::string_view::npos)
                break;
            rest = rest.substr(comma + 1);
        }
    } else {
        return Bad("倍投方式应为 " + std::string(kPlanForms), text);
    }
    return plan;
}

std::string PlanText(const BettingPlan& plan)
{
    std::string text(kPlanKindNames[static_cast<int>(plan.kind)]);
    text += ':';
    switch (plan.kind) {
    case PlanKind::Fixed:
        return text + std::to_string(plan.multiple);
    case PlanKind::Doubling:
        return text + std::to_string(plan.factor);
    case PlanKind::ProfitRate:
        return text + std::to_string(plan.profitPercent);
    case PlanKind::Custom:
        for (std::size_t i = 0; i < plan.multiples.size(); ++i)
            text += (i > 0 ? "," : "") + std::to_string(plan.multiples[i]);
        return text;
    }
    return text;
}

std::optional<FieldError> CheckPlan(const BettingPlan& plan)
{
    const std::string most = std::to_string(kMostPlanMultiple);
    // multiple is checked whatever the kind, so a 自定义 plan must also hold a value from 1 to the
    // cap there; the default 1 passes.
    if (plan.multiple < 1 || plan.multiple > kMostPlanMultiple)
        return FieldRefusal("plan", "固定的倍数应在 1 到 " + most + " 之间", std::to_string(plan.multiple));
    switch (plan.kind) {
    case PlanKind::Fixed:
        break;
    case PlanKind::Doubling:
        if (plan.factor < 1 || plan.factor > kMostPlanMultiple)
            return FieldRefusal("plan", "翻倍的倍率应在 1 到 " + most + " 之间", std::to_string(plan.factor));
        break;
    case PlanKind::ProfitRate:
        if (plan.profitPercent < 0 || plan.profitPercent > kMostProfitPercent)
            return FieldRefusal("plan", "利润率应在 0 到 " + std::to_string(kMostProfitPercent) + "（%）之间",
                       std::to_string(plan.profitPercent));
        break;
    case PlanKind::Custom:
        if (plan.multiples.empty() || plan.multiples.size() > static_cast<std::size_t>(kMostCustomSteps))
            return FieldRefusal("plan", "自定义应有 1 到 " + std::to_string(kMostCustomSteps) + " 个倍数",
                       std::to_string(plan.multiples.size()) + " 个");
        for (const auto multiple : plan.multiples) {
            if (multiple < 1 || multiple > kMostPlanMultiple)
                return FieldRefusal("plan", "自定义的每个倍数应在 1 到 " + most + " 之间", std::to_string(multiple));
        }
        break;
    }
    if (plan.baseMultiple < 1 || plan.baseMultiple > kMostPlanMultiple)
        return FieldRefusal("multiple", "倍数应在 1 到 " + most + " 之间", std::to_string(plan.baseMultiple));
    if (plan.maxMultiple < 0 || plan.maxMultiple > kMostPlanMultiple)
        return FieldRefusal("max-multiple", "限倍应在 0（不限）到 " + most + " 之间", std::to_string(plan.maxMultiple));
    // The first step cannot be abandoned before it is bet: a cap below it would bet nothing.
    const std::int64_t first =
        (plan.kind == PlanKind::Custom ? plan.multiples.front() : plan.multiple) * plan.baseMultiple;
    // Example: 翻倍 with multiple 1 over 倍数 5 bets 5 first, so 限倍 3 is refused while 0 (none) or 5
    // passes. Both factors are at most 10^9, so the product fits int64.
    if (plan.maxMultiple > 0 && first > plan.maxMultiple)
        return FieldRefusal("max-multiple", "限倍应不低于第一期的倍数 " + std::to_string(first),
                   std::to_string(plan.maxMultiple));
    if (plan.stopAfter < 0)
        return FieldRefusal("stop-after", "止损应为 0（不止损）或更多期", std::to_string(plan.stopAfter));
    if (plan.capital && *plan.capital < 0)
        return FieldRefusal("capital", "起始资金应不小于 0", YuanText(*plan.capital));
    return std::nullopt;
}

BettingPlan FlatPlan(std::int64_t multiple)
{
    // The multiple goes into baseMultiple, not multiple, so every bet carries the back-test's 倍数
    // while each step's own multiple stays 1. The argument is not checked here; RunPlan refuses an
    // out-of-range one through CheckPlan.
    BettingPlan plan;
    plan.kind = PlanKind::Fixed;
    plan.multiple = 1;
    plan.baseMultiple = multiple;
    return plan;
}

} // namespace qinglan::betting
