#include "Intersection.h"

#include "TextualMembership.h"
#include "model/BetText.h"
#include "text/TextUtil.h"
#include "text/Utf8.h"

#include <array>

namespace qinglan {

std::string CleanSetText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const char put = (c == '\n' || c == '\r') ? ' ' : c;
        if (put == ' ' && (out.empty() || out.back() == ' '))
            continue;
        out += put;
    }
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::string SetCountLabel(std::string_view setText)
{
    return "注数：" + std::to_string(BetCount(CleanSetText(setText))) + " 注";
}

std::string ResultCountLabel(std::string_view resultText)
{
    return "结果：" + std::to_string(BetCount(CleanSetText(resultText))) + " 注";
}

Result<std::string> Intersect(const IntersectionSettings& settings)
{
    std::vector<std::string> sets;
    for (std::size_t i = 0; i < settings.sets.size() && i < kIntersectionSets; ++i) {
        std::string cleaned = CleanSetText(settings.sets[i]);
        if (!cleaned.empty())
            sets.push_back(std::move(cleaned));
    }
    const int setCount = static_cast<int>(sets.size());
    if (setCount < 2)
        return Error{std::string(kTooFewSetsMessage)};
    const std::string_view first = sets.front();
    const auto width = static_cast<int>(CodePointCount(first.substr(0, first.find(' '))));
    if (width < 2 || width > 4)
        return Error{std::string(kIntersectionWidthMessage)};

    // wanted[k]: a number held by k sets enters the result (k sets hold it, setCount - k lack it).
    std::array<bool, kIntersectionSets + 1> wanted{};
    bool any = false;
    for (int tolerance : settings.tolerances) {
        const int holders = setCount - tolerance;
        if (tolerance >= 0 && tolerance <= kLargestTolerance && holders >= 1 && holders <= setCount) {
            wanted[static_cast<std::size_t>(holders)] = true;
            any = true;
        }
    }
    if (!any)
        return std::string();

    const int candidates = PowerOfTen(width);
    std::vector<std::uint8_t> holders(static_cast<std::size_t>(candidates), 0);
    for (const auto& set : sets) {
        const auto contained = ContainedNumbers(set, width);
        for (int n = 0; n < candidates; ++n)
            holders[static_cast<std::size_t>(n)] += contained[static_cast<std::size_t>(n)];
    }
    std::string result;
    for (int n = 0; n < candidates; ++n) {
        if (wanted[holders[static_cast<std::size_t>(n)]]) {
            if (!result.empty())
                result += ' ';
            AppendPadded(result, n, width);
        }
    }
    return result;
}

} // namespace qinglan
