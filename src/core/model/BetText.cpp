#include "BetText.h"

#include "text/TextUtil.h"

#include <algorithm>

namespace qinglan {

std::string NormaliseBetText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const char put = c == ',' ? ' ' : c;
        if (put == ' ' && !out.empty() && out.back() == ' ')
            continue;
        out += put;
    }
    return out;
}

int BetCount(std::string_view text)
{
    const auto trimmed = TrimBlanks(text);
    if (trimmed.empty())
        return 0;
    return static_cast<int>(std::count(trimmed.begin(), trimmed.end(), ' ')) + 1;
}

std::string CountBets(std::string_view text)
{
    return "共 " + std::to_string(BetCount(text)) + " 注";
}

} // namespace qinglan
