#include "SchemeTally.h"

#include "model/BetText.h"
#include "plans/PlanConversion.h"
#include "plans/PlanReplies.h"
#include "text/TextUtil.h"
#include "text/Utf8.h"

#include <cstdio>

namespace qinglan {
namespace {

// The reply as the result box shows it: the payload between "<body>" and "</body>" without its
// first two characters (the line break the server opens with); a reply without "</body>" whole.
std::string ShownText(std::string_view reply)
{
    const auto close = reply.find("</body>");
    if (close == std::string_view::npos)
        return std::string(reply);
    const auto open = reply.substr(0, close).find("<body>");
    const std::string_view payload =
        open == std::string_view::npos ? reply.substr(0, close) : reply.substr(open + 6, close - open - 6);
    std::size_t pos = 0;
    for (int dropped = 0; dropped < 2 && pos < payload.size(); ++dropped)
        NextCodePoint(payload, pos);
    return std::string(payload.substr(pos));
}

int WidthOf(std::string_view text)
{
    if (Contains(text, "二星"))
        return 2;
    if (Contains(text, "三星"))
        return 3;
    if (Contains(text, "四星"))
        return 4;
    return 5;
}

// The text after the first `open` up to the next `close`; false when either is missing.
bool Between(std::string_view line, std::string_view open, std::string_view close, std::string_view& inside)
{
    const auto start = line.find(open);
    if (start == std::string_view::npos)
        return false;
    const auto end = line.find(close, start + open.size());
    if (end == std::string_view::npos)
        return false;
    inside = line.substr(start + open.size(), end - start - open.size());
    return true;
}

// The value of an all-digit item, or -1 when it is not one or cannot fit any table.
int NumberValue(std::string_view item)
{
    if (item.empty() || item.size() > 9)
        return -1;
    int value = 0;
    for (const char c : item) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::string SchemeMessage(std::string_view play, std::string_view positions, const std::vector<ChosenPlan>& plans)
{
    std::string message;
    for (const auto& plan : plans) {
        message += play;
        message += '|';
        message += positions;
        message += '|';
        message += plan.plan;
        message += '|';
        message += plan.category;
        message += "|||";
    }
    return message;
}

std::string SchemeTally::boxText() const
{
    // The heading starts a line of its own even when the reply's last line has no break.
    const bool openLine = !shownText.empty() && shownText.back() != '\n';
    return shownText + (openLine ? "\r\n" : "") + "生成结果：\r\n" + result;
}

SchemeTally TallySchemeReply(std::string_view reply, const std::set<int>& tolerances)
{
    SchemeTally tally;
    tally.shownText = ShownText(reply);
    tally.width = WidthOf(tally.shownText);
    tally.tolerances = tolerances;
    if (tally.tolerances.empty()) {
        tally.tolerances = {0};
        tally.switchedZeroOn = true;
    }

    std::vector<std::string> betLists;
    int lineNumber = 0;
    // Lines end in CR LF; a bare LF ends one too, so that a reply saved on this system reads the same.
    for (auto line : Split(tally.shownText, "\n")) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        std::string_view kind;
        std::string_view proposal;
        if (!Between(line, "（", "）", kind) || !Between(line, "[", "]", proposal)) {
            tally.notes.push_back("第" + std::to_string(lineNumber) + "行没有（玩法）和[号码]，已跳过。");
            continue;
        }
        auto bets = ConvertPlanToBets(kind, proposal);
        if (!bets) {
            // The plan still counts: it is one of the scheme's plans, it just proposes nothing.
            tally.notes.push_back("第" + std::to_string(lineNumber) + "行的号码无法转换：" + bets.error().message);
            betLists.emplace_back();
            continue;
        }
        betLists.push_back(std::move(bets).value());
    }
    tally.plansFound = static_cast<int>(betLists.size());
    tally.result = AgreedNumbers(betLists, tally.width, tally.tolerances);
    return tally;
}

std::string AgreedNumbers(const std::vector<std::string>& betLists, int width, const std::set<int>& tolerances)
{
    if (betLists.empty() || width < 1 || width > 5)
        return {};
    int tableSize = 1;
    for (int i = 0; i < width; ++i)
        tableSize *= 10;
    std::vector<int> counts(static_cast<std::size_t>(tableSize), 0);
    for (const auto& bets : betLists) {
        for (const auto item : Split(bets, " ")) {
            const int value = NumberValue(item);
            if (value >= 0 && value < tableSize)
                ++counts[static_cast<std::size_t>(value)];
        }
    }
    std::set<int> accepted;
    for (const int tolerance : tolerances)
        accepted.insert(static_cast<int>(betLists.size()) - tolerance);
    std::string result;
    char number[16];
    for (int value = 0; value < tableSize; ++value) {
        if (!accepted.contains(counts[static_cast<std::size_t>(value)]))
            continue;
        std::snprintf(number, sizeof number, "%0*d", width, value);
        if (!result.empty())
            result += ' ';
        result += number;
    }
    return result;
}

std::string_view LastResultLine(std::string_view boxText)
{
    const auto end = boxText.find_last_of('\n');
    std::string_view line = end == std::string_view::npos ? boxText : boxText.substr(end + 1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

std::string ResultCountText(std::string_view boxText)
{
    return "注数：" + std::to_string(BetCount(LastResultLine(boxText))) + " 注";
}

} // namespace qinglan
