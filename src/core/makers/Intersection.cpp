#include "Intersection.h"

#include "TextualMembership.h"
#include "model/BetText.h"
#include "text/TextUtil.h"
#include "text/Utf8.h"

#include <algorithm>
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

namespace {

bool IsBlankChar(char c)
{
    return c == ' ' || c == '\n' || c == '\r';
}

// Whether the set's cleaned text would be empty.
bool IsEmptySet(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), IsBlankChar);
}

// The first item of the cleaned text, read straight from the typed text.
std::string_view FirstItem(std::string_view text)
{
    const auto begin = std::find_if_not(text.begin(), text.end(), IsBlankChar);
    const auto end = std::find_if(begin, text.end(), IsBlankChar);
    return text.substr(static_cast<std::size_t>(begin - text.begin()), static_cast<std::size_t>(end - begin));
}

} // namespace

Result<std::string> Intersect(const IntersectionSettings& settings)
{
    // Blanks and line breaks never belong to a number, so the typed texts are searched as they
    // stand; cleaning them would give the same numbers.
    std::vector<std::string_view> sets;
    for (std::size_t i = 0; i < settings.sets.size() && i < kIntersectionSets; ++i) {
        if (!IsEmptySet(settings.sets[i]))
            sets.push_back(settings.sets[i]);
    }
    const int setCount = static_cast<int>(sets.size());
    if (setCount < 2)
        return Error{std::string(kTooFewSetsMessage)};
    const auto width = static_cast<int>(CodePointCount(FirstItem(sets.front())));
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

    const auto candidates = static_cast<std::size_t>(PowerOfTen(width));
    std::vector<std::uint8_t> holders(candidates, 0);
    // The last set that counted a number, so that repeats within one set count once.
    std::vector<std::uint8_t> lastSet(candidates, 0xFF);
    for (std::size_t set = 0; set < sets.size(); ++set) {
        const auto mark = static_cast<std::uint8_t>(set);
        ForEachNumberIn(sets[set], width, [&](int n) {
            const auto index = static_cast<std::size_t>(n);
            if (lastSet[index] != mark) {
                lastSet[index] = mark;
                ++holders[index];
            }
        });
    }
    std::string result;
    result.reserve(candidates * static_cast<std::size_t>(width + 1));
    for (std::size_t n = 0; n < candidates; ++n) {
        if (wanted[holders[n]]) {
            if (!result.empty())
                result += ' ';
            AppendPadded(result, static_cast<int>(n), width);
        }
    }
    return result;
}

} // namespace qinglan
