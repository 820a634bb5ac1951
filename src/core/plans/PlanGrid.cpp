/*
 * Turns list replies of the plan service into what the 13 × 5 plan grid shows and asks for.
 * ListPayload cuts out the text that holds a reply's entries. ParseGridList splits that text into
 * cell texts and, for "name|path" lists, paths at the same indexes. The cell helpers derive a
 * plan's name, shown text, tool tip and path from a cell. Nothing is kept between calls, so
 * PathOfCell depends on the caller keeping paths in ParseGridList's order.
 */
#include "PlanGrid.h"

#include "plans/PlanReplies.h"
#include "text/TextUtil.h"
#include "text/Utf8.h"

#include <algorithm>

namespace qinglan {
namespace {

constexpr std::string_view kBodyOpen = "<body>";
constexpr std::string_view kBodyClose = "</body>";

// The second plan server's plan and play lists. A reply without "<body>" is read from its sixth
// character on, as the program always has.
Result<std::string> WrappedPayload(std::string_view reply)
{
    std::size_t start = 0;
    const auto open = reply.find(kBodyOpen);
    if (open != std::string_view::npos) {
        start = open + kBodyOpen.size();
    } else {
        // Without "<body>", five characters are stepped over with NextCodePoint rather than five
        // bytes, and the search for "</body>" starts after them.
        for (int skipped = 0; skipped < 5 && start < reply.size(); ++skipped)
            NextCodePoint(reply, start);
    }
    const auto close = reply.find(kBodyClose, start);
    if (close == std::string_view::npos)
        return Error{"服务器的回复不完整（缺少“</body>”），无法读取计划列表"};
    return std::string(reply.substr(start, close - start));
}

} // namespace

int PageCountOf(PlanSource source)
{
    return source == PlanSource::Gift ? 3 : 2;
}

Result<std::string> ListPayload(PlanSource source, ListKind kind, std::string_view reply)
{
    switch (kind) {
    case ListKind::PlanRanking:
    case ListKind::PlayRanking:
        return BodyPayload(reply);
    case ListKind::PlanList:
    case ListKind::PlayList:
        // Only the second server's plan and play lists go through WrappedPayload; the same lists
        // from the other sources are used whole.
        if (source == PlanSource::Ranked2)
            return WrappedPayload(reply);
        return std::string(reply);
    case ListKind::GiftList:
        break;
    }
    return std::string(reply);
}

GridList ParseGridList(std::string_view payload, bool withPaths)
{
    GridList list;
    if (payload.empty())
        return list;
    for (const auto entry : Split(payload, ",")) {
        // The check runs before an entry is added, so 65 entries fill the grid without error,
        // while 66 keep the first 65 and set overflow.
        if (list.cells.size() == static_cast<std::size_t>(kGridCells)) {
            list.overflow = Error{"计划列表超过 " + std::to_string(kGridCells) + " 条，表格已满，其余的没有显示"};
            break;
        }
        if (!withPaths) {
            list.cells.emplace_back(entry);
            continue;
        }
        const auto bar = entry.find('|');
        list.cells.emplace_back(entry.substr(0, bar));
        // An entry without "|" keeps its whole text as the cell and gets an empty path, so paths
        // stay index-aligned with cells; PathOfCell later refuses that empty path.
        list.paths.emplace_back(bar == std::string_view::npos ? std::string_view() : entry.substr(bar + 1));
    }
    return list;
}

std::vector<std::string> ParsePlayList(std::string_view payload)
{
    std::vector<std::string> plays;
    if (payload.empty())
        return plays;
    for (const auto entry : Split(payload, ","))
        plays.emplace_back(entry);
    return plays;
}

PagingStep Paging(PlanSource source, ListMode mode, int page, PagingLink link)
{
    if (source == PlanSource::Ranked1 && mode == ListMode::PlayRanking)
        return {};
    const int last = PageCountOf(source);
    PagingStep step;
    switch (link) {
    case PagingLink::First: step.page = 1; break;
    // Previous and Next are clamped to 1 … last. On the Gift source (last page 3), Next from page
    // 3 stays on 3 and Previous from page 1 stays on 1.
    case PagingLink::Previous: step.page = std::max(1, page - 1); break;
    case PagingLink::Next: step.page = std::min(last, page + 1); break;
    case PagingLink::Last: step.page = last; break;
    }
    // Only the two ranked sources in plan-ranking mode reload the ranking; Gift in any mode, and
    // the ranked sources in the other modes, reload their own list.
    step.reload = source != PlanSource::Gift && mode == ListMode::PlanRanking ? PagingStep::Reload::PlanRanking
                                                                             : PagingStep::Reload::SourceList;
    return step;
}

std::string PlanNameOfCell(std::string_view cellText)
{
    return std::string(cellText.substr(0, cellText.find('[')));
}

Result<std::string> RequestedPlanName(std::string_view cellText)
{
    const std::string_view name = cellText.substr(0, cellText.find('['));
    std::size_t pos = 0;
    // Counts code points, not bytes, and stops at the 201st, so a name of exactly
    // kMaxPlanNameChars characters passes and one more is refused.
    for (std::size_t chars = 0; pos < name.size(); ++chars) {
        if (chars == kMaxPlanNameChars)
            return Error{std::string(kPlanNameTooLongMessage)};
        NextCodePoint(name, pos);
    }
    return std::string(name);
}

std::string CellDisplayText(std::string_view cellText)
{
    return ElideForDisplay(cellText, kCellTextChars);
}

std::string PlanToolTip(std::string_view cellText)
{
    const auto open = cellText.find('[');
    std::string tip = ElideForDisplay(cellText.substr(0, open), kToolTipNameChars);
    if (open == std::string_view::npos)
        return tip;
    // The rate runs from after "[" to the first "]", or to the end when "]" is missing; "name[]"
    // gives no rate line.
    auto rate = cellText.substr(open + 1);
    if (const auto close = rate.find(']'); close != std::string_view::npos)
        rate = rate.substr(0, close);
    if (!rate.empty())
        tip += "\n命中率：" + ElideForDisplay(rate, kCellTextChars);
    return tip;
}

Result<std::string> PathOfCell(const std::vector<std::string>& paths, GridCell cell)
{
    const int index = EntryOfCell(cell);
    // A negative row or column, an index past the list, or an empty path all give the not-found
    // error, numbered from 1.
    if (index < 0 || static_cast<std::size_t>(index) >= paths.size() || paths[static_cast<std::size_t>(index)].empty())
        return Error{"找不到第 " + std::to_string(index + 1) + " 个计划的地址"};
    const std::string& path = paths[static_cast<std::size_t>(index)];
    // A path on the server the list came from: never another host ("//host"), never a blank.
    const bool onServer = path.front() == '/' && !StartsWith(path, "//");
    const bool plain = std::none_of(path.begin(), path.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes, blanks, DEL and backslashes are refused anywhere in the path; bytes of
        // multi-byte characters are 0x80 or above and pass.
        return byte <= 0x20 || byte == 0x7f || c == '\\';
    });
    if (!onServer || !plain)
        return Error{"第 " + std::to_string(index + 1) + " 个计划的地址无效：" + path.substr(0, 80)};
    return path;
}

std::string PlanKindOfPlay(std::string_view playName)
{
    const auto fields = Split(playName, "_");
    return fields.size() >= 3 ? std::string(fields[2]) : std::string();
}

} // namespace qinglan
