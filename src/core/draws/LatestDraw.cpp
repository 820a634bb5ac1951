#include "LatestDraw.h"

#include "PeriodCode.h"
#include "model/DrawNumber.h"
#include "text/TextUtil.h"

#include <gumbo.h>

namespace qinglan {
namespace {

std::string NumberOrNoResult(std::string_view number)
{
    return IsDrawNumber(number) ? std::string(number) : std::string(kNoDrawResult);
}

std::string_view TrimSpace(std::string_view text)
{
    const char* blanks = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    // A non-breaking space (U+00A0) around a cell's text counts as a blank too.
    auto trimmed = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    while (StartsWith(trimmed, "\xC2\xA0"))
        trimmed.remove_prefix(2);
    while (trimmed.size() >= 2 && trimmed.substr(trimmed.size() - 2) == "\xC2\xA0")
        trimmed.remove_suffix(2);
    return trimmed;
}

void InnerText(const GumboNode* node, std::string& out)
{
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
        out += node->v.text.text;
        return;
    }
    if (node->type != GUMBO_NODE_ELEMENT)
        return;
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        InnerText(static_cast<const GumboNode*>(children.data[i]), out);
}

const GumboNode* FindById(const GumboNode* node, std::string_view id)
{
    if (node->type != GUMBO_NODE_ELEMENT)
        return nullptr;
    if (const GumboAttribute* attribute = gumbo_get_attribute(&node->v.element.attributes, "id");
        attribute && id == attribute->value)
        return node;
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        if (const GumboNode* found = FindById(static_cast<const GumboNode*>(children.data[i]), id))
            return found;
    }
    return nullptr;
}

void CollectByTag(const GumboNode* node, GumboTag tag, std::vector<const GumboNode*>& out)
{
    if (node->type != GUMBO_NODE_ELEMENT)
        return;
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == tag)
            out.push_back(child);
        CollectByTag(child, tag, out);
    }
}

struct GumboDocument
{
    explicit GumboDocument(std::string_view html)
        : output(gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size()))
    {
    }
    ~GumboDocument() { gumbo_destroy_output(&kGumboDefaultOptions, output); }
    GumboDocument(const GumboDocument&) = delete;
    GumboDocument& operator=(const GumboDocument&) = delete;
    GumboOutput* output;
};

} // namespace

int ReportedDraw::serial() const
{
    return PeriodSerial(period).value_or(0);
}

std::optional<ReportedDraw> ParseDrawReply(std::string_view reply)
{
    const auto fields = Split(reply, "|");
    if (fields.size() < 3)
        return std::nullopt;
    ReportedDraw draw{std::string(TrimSpace(fields[0])), NumberOrNoResult(TrimSpace(fields[1])),
                      std::string(TrimSpace(fields[2]))};
    if (!IsPeriodCode(draw.period))
        return std::nullopt;
    return draw;
}

Result<std::vector<ReportedDraw>> ParseTrendPage(std::string_view html)
{
    const GumboDocument document(html);
    const GumboNode* table = FindById(document.output->root, "cpdata");
    if (!table)
        return Error{"走势页面中没有开奖数据"};
    std::vector<const GumboNode*> rows;
    CollectByTag(table, GUMBO_TAG_TR, rows);
    std::vector<ReportedDraw> draws;
    for (const GumboNode* row : rows) {
        std::vector<const GumboNode*> cells;
        CollectByTag(row, GUMBO_TAG_TD, cells);
        if (cells.size() < 3)
            return Error{"走势页面的开奖行不完整"};
        std::string periodText;
        std::string numberText;
        InnerText(cells[0], periodText);
        InnerText(cells[2], numberText);
        ReportedDraw draw{std::string(TrimSpace(periodText)), NumberOrNoResult(TrimSpace(numberText)), {}};
        if (!IsPeriodCode(draw.period))
            return Error{"走势页面的期号无效：" + draw.period};
        draw.date = PeriodDateText(draw.period);
        draws.push_back(std::move(draw));
    }
    return draws;
}

std::string LatestPeriodLabel(std::string_view period)
{
    return "第" + std::string(period) + "期：";
}

std::string DrawBalloonText(const ReportedDraw& draw)
{
    return "第" + draw.period + "期开奖：" + draw.number;
}

DrawTracker::DrawTracker(Date today, int delaySeconds)
    : m_schedule(BuildDrawSchedule(today)), m_delaySeconds(delaySeconds)
{
}

void DrawTracker::advance(const std::string& period, Date today)
{
    const auto next = AdvancePeriod(period, today);
    if (!next.ok())
        return;
    if (next->rebuildSchedule)
        m_schedule = BuildDrawSchedule(today);
    m_currentPeriod = next->nextPeriod;
}

DrawTracker::ReplyEffect DrawTracker::acceptLatest(const ReportedDraw& draw, Date today)
{
    m_timerEnabled = true;
    if (draw.period == m_lastDrawPeriod) {
        m_intervalMs = kFetchingIntervalMs;
        return ReplyEffect::Repeat;
    }
    advance(draw.period, today);
    m_lastDrawPeriod = draw.period;
    m_intervalMs = kCountingIntervalMs;
    return ReplyEffect::NewDraw;
}

void DrawTracker::acceptTrendRow(const ReportedDraw& draw, Date today)
{
    m_lastDrawPeriod = draw.period;
    advance(draw.period, today);
}

DrawClockTick DrawTracker::tick(LocalTime now)
{
    DrawClockTick result = TickDrawClock(m_currentPeriod, m_schedule, now, m_delaySeconds);
    if (result.requestLatestDraw)
        m_intervalMs = kFetchingIntervalMs;
    return result;
}

} // namespace qinglan
