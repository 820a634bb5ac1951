#include "SchemeTally.h"

#include "model/BetText.h"
#include "plans/PlanConversion.h"
#include "plans/PlanReplies.h"
#include "text/TextUtil.h"
#include "text/Utf8.h"

#include <algorithm>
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

// One counter per number of the play's width; a plan's bets are counted as they come and not kept.
class BetCounter
{
public:
    explicit BetCounter(int width) : m_width(width)
    {
        for (int i = 0; i < width; ++i)
            m_tableSize *= 10;
        m_counts.assign(static_cast<std::size_t>(m_tableSize), 0);
    }

    void addPlan(std::string_view bets)
    {
        ++m_plans;
        std::size_t start = 0;
        while (start <= bets.size()) {
            const auto end = std::min(bets.find(' ', start), bets.size());
            const int value = NumberValue(bets.substr(start, end - start));
            if (value >= 0 && value < m_tableSize)
                ++m_counts[static_cast<std::size_t>(value)];
            start = end + 1;
        }
    }

    int plans() const { return m_plans; }

    std::string agreed(const std::set<int>& tolerances) const
    {
        if (m_plans == 0)
            return {};
        std::set<int> accepted;
        for (const int tolerance : tolerances)
            accepted.insert(m_plans - tolerance);
        std::string result;
        char number[16];
        for (int value = 0; value < m_tableSize; ++value) {
            if (!accepted.contains(m_counts[static_cast<std::size_t>(value)]))
                continue;
            std::snprintf(number, sizeof number, "%0*d", m_width, value);
            if (!result.empty())
                result += ' ';
            result += number;
        }
        return result;
    }

private:
    int m_width;
    int m_tableSize = 1;
    int m_plans = 0;
    std::vector<int> m_counts;
};

// Each line of a reply without its CR, walked in place. Lines end in CR LF; a bare LF ends one
// too, so that a reply saved on this system reads the same.
template <class Visit>
void ForEachLine(std::string_view text, Visit visit)
{
    int lineNumber = 0;
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find('\n', start);
        auto line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        visit(++lineNumber, line);
        if (end == std::string_view::npos)
            return;
        start = end + 1;
    }
}

bool PlanLine(std::string_view line, std::string_view& kind, std::string_view& proposal)
{
    return Between(line, "（", "）", kind) && Between(line, "[", "]", proposal);
}

// Skipped lines are noted one by one up to this many; the rest are summed up in one note.
constexpr int kNotedSkips = kMaxSchemePlans;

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

std::string SchemeTally::displayText(std::size_t maxLineChars) const
{
    std::string shown;
    ForEachLine(shownText, [&](int lineNumber, std::string_view line) {
        if (lineNumber > 1)
            shown += "\r\n";
        shown += ElideForDisplay(line, maxLineChars);
    });
    // A reply that ends in a line break ends in an empty line: the heading takes its place.
    if (shown.ends_with("\r\n"))
        shown.resize(shown.size() - 2);
    return (shown.empty() ? "" : shown + "\r\n") + "生成结果：\r\n" + result;
}

Result<SchemeTally> TallySchemeReply(std::string_view reply, const std::set<int>& tolerances, int chosenPlans)
{
    SchemeTally tally;
    tally.shownText = ShownText(reply);

    // Counted before anything is converted: a reply that names more plans than were asked for
    // costs one pass over its text and nothing more.
    int planLines = 0;
    ForEachLine(tally.shownText, [&](int, std::string_view line) {
        std::string_view kind;
        std::string_view proposal;
        if (PlanLine(line, kind, proposal))
            ++planLines;
    });
    if (planLines > chosenPlans) {
        return Error{"服务器的回复中有 " + std::to_string(planLines) + " 个计划，多于所选的 " +
                     std::to_string(std::max(chosenPlans, 0)) + " 个计划，回复不可用，未计算。"};
    }

    tally.width = WidthOf(tally.shownText);
    tally.tolerances = tolerances;
    if (tally.tolerances.empty()) {
        tally.tolerances = {0};
        tally.switchedZeroOn = true;
    }
    BetCounter counter(tally.width);
    int skipped = 0;
    ForEachLine(tally.shownText, [&](int lineNumber, std::string_view line) {
        if (line.empty())
            return;
        std::string_view kind;
        std::string_view proposal;
        if (!PlanLine(line, kind, proposal)) {
            if (++skipped <= kNotedSkips)
                tally.notes.push_back("第" + std::to_string(lineNumber) + "行没有（玩法）和[号码]，已跳过。");
            return;
        }
        const auto bets = ConvertPlanToBets(kind, proposal);
        if (!bets) {
            // The plan still counts: it is one of the scheme's plans, it just proposes nothing.
            tally.notes.push_back("第" + std::to_string(lineNumber) + "行的号码无法转换：" + bets.error().message);
            counter.addPlan({});
            return;
        }
        counter.addPlan(bets.value());
    });
    if (skipped > kNotedSkips)
        tally.notes.push_back("另有 " + std::to_string(skipped - kNotedSkips) + " 行没有（玩法）和[号码]，已跳过。");
    tally.plansFound = counter.plans();
    tally.result = counter.agreed(tally.tolerances);
    return tally;
}

std::string AgreedNumbers(const std::vector<std::string>& betLists, int width, const std::set<int>& tolerances)
{
    if (width < 1 || width > 5)
        return {};
    BetCounter counter(width);
    for (const auto& bets : betLists)
        counter.addPlan(bets);
    return counter.agreed(tolerances);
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
