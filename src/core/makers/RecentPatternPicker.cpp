/*
 * Serves the five-star maker's pattern picker. It maps a kind name to its kind and lists the
 * kind's 32 five-position patterns through PatternsOf. It reads the period box, marks the patterns
 * found in recent draws by classifying each draw and searching the joined text, and joins the
 * ticked patterns back into box text.
 */
#include "RecentPatternPicker.h"

#include "FourStarMaker.h"
#include "model/Classification.h"
#include "model/DrawNumber.h"

#include <cmath>

namespace qinglan::makers {

namespace {

// Five positions of two classes each give 2^5 = 32 patterns.
constexpr int kPickerWidth = 5;

Result<std::string> PatternOf(PatternKind kind, std::string_view drawNumber)
{
    switch (kind) {
    case PatternKind::Size:
        return BigSmallPattern(drawNumber);
    case PatternKind::Parity:
        return OddEvenPattern(drawNumber);
    case PatternKind::Edge:
        return EdgeMiddlePattern(drawNumber);
    case PatternKind::Road:
        break;
    }
    // Road, and any value outside the enum, fall through to the 012-road pattern.
    return Mod3Pattern(drawNumber);
}

} // namespace

std::optional<PatternKind> PickerKindOf(std::string_view pickerKind)
{
    // Only these three kinds are looked up, so "012路" gives none.
    for (const auto kind : {PatternKind::Size, PatternKind::Parity, PatternKind::Edge}) {
        if (PatternKindName(kind) == pickerKind)
            return kind;
    }
    return std::nullopt;
}

std::string PickerCaption(PatternKind kind)
{
    return "选择" + std::string(PatternKindName(kind));
}

std::vector<std::string> PickerPatterns(PatternKind kind)
{
    return PatternsOf(kind, kPickerWidth);
}

std::vector<std::string> PatternsOccurringIn(PatternKind kind, std::string_view text)
{
    std::vector<std::string> found;
    for (auto& pattern : PickerPatterns(kind)) {
        if (text.find(pattern) != std::string_view::npos)
            found.push_back(std::move(pattern));
    }
    return found;
}

Result<int> PickerPeriodCount(std::string_view text)
{
    const auto value = NumberValue(text);
    if (!value)
        return Error{std::string(kMessagePickerNotNumber)};
    // The fraction is dropped before the check, so "2.9" gives 2 and "0.5" is an error. Values
    // above a million are capped at 1000000.
    const double whole = std::trunc(*value);
    if (whole <= 0)
        return Error{std::string(kMessagePickerNotPositive)};
    return whole > 1e6 ? 1000000 : static_cast<int>(whole);
}

Result<std::vector<std::string>> MarkRecentPatterns(PatternKind kind, const std::vector<std::string>& drawNumbers)
{
    std::string text;
    for (const auto& number : drawNumbers) {
        // A period without a numeric result has no pattern to mark, as "提取" passes it over.
        if (!IsDrawNumber(number))
            continue;
        auto pattern = PatternOf(kind, number);
        // A classification error stops the marking and is returned as it is.
        if (!pattern.ok())
            return pattern.error();
        text += *pattern;
        // The blank between draws keeps a match from spanning the patterns of two draws.
        text += ' ';
    }
    return PatternsOccurringIn(kind, text);
}

std::optional<std::string> ConfirmPatterns(const std::vector<std::string>& ticked)
{
    if (ticked.empty())
        return std::nullopt;
    std::string joined;
    for (const auto& pattern : ticked) {
        if (!joined.empty())
            joined += ' ';
        joined += pattern;
    }
    return joined;
}

} // namespace qinglan::makers
