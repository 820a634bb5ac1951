#pragma once

#include "model/Result.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan {

// The three plan sources of the source box, in its order.
enum class PlanSource { Ranked1 = 0, Ranked2 = 1, Gift = 2 };

// What the grid shows; the number is sent to the second plan server as "QingLanClass".
enum class ListMode { PlanList = 1, PlanRanking = 2, PlayRanking = 3 };

// The lists the plan browser asks for.
enum class ListKind { PlanList, PlanRanking, PlayList, PlayRanking, GiftList };

inline constexpr int kGridRows = 13;
inline constexpr int kGridColumns = 5;
inline constexpr int kGridCells = kGridRows * kGridColumns;

struct Rgb
{
    int red = 0;
    int green = 0;
    int blue = 0;
};

// The grid's own colours and those of the chosen cell.
inline constexpr Rgb kGridBackground{248, 244, 233};
inline constexpr Rgb kGridLines{231, 216, 180};
inline constexpr Rgb kGridText{255, 108, 0};
inline constexpr Rgb kChosenCellBackground{255, 114, 0};
inline constexpr Rgb kChosenCellText{255, 255, 0};

struct GridCell
{
    int row = 0;
    int column = 0;
    bool operator==(const GridCell&) const = default;
};

// Entry i of a list sits in row i div 5, column i mod 5.
inline GridCell CellOfEntry(int index)
{
    return {index / kGridColumns, index % kGridColumns};
}
inline int EntryOfCell(GridCell cell)
{
    return cell.row * kGridColumns + cell.column;
}

// The last page of a source: two for the own sources, three for the complimentary one.
int PageCountOf(PlanSource source);

// The text of a list reply that holds its entries. The second plan server wraps its plan and
// play lists in HTML (without "</body>" that is a failure); both rankings are cut between
// "<body>" and "</body>" when the reply has a body; everything else is used whole.
Result<std::string> ListPayload(PlanSource source, ListKind kind, std::string_view reply);

// A list as the grid shows it: the cells' texts in reply order and, for lists whose entries are
// "name|path", the paths in the same order. More entries than the grid holds fill the grid and
// leave an error for the caller to report.
struct GridList
{
    std::vector<std::string> cells;
    std::vector<std::string> paths;
    std::optional<Error> overflow;
};

// Entries are separated by ","; an empty payload has none.
GridList ParseGridList(std::string_view payload, bool withPaths);

// The play box's entries, in reply order.
std::vector<std::string> ParsePlayList(std::string_view payload);

enum class PagingLink { First, Previous, Next, Last };

// What a paging link does: nothing (source 1 showing a play ranking), or move to a page within
// 1 … last page and reload either the plan ranking or the source's own list.
struct PagingStep
{
    enum class Reload { Nothing, PlanRanking, SourceList };
    Reload reload = Reload::Nothing;
    int page = 1;
};
PagingStep Paging(PlanSource source, ListMode mode, int page, PagingLink link);

// The plan name a cell stands for: its text before the first "[" (a ranking's hit-rate suffix).
std::string PlanNameOfCell(std::string_view cellText);

// The plan name a request for the cell's plan carries. A name of more than kMaxPlanNameChars
// characters is no plan of the service (its address would be megabytes long, which no server
// takes): it is refused with kPlanNameTooLongMessage before anything is sent.
inline constexpr std::size_t kMaxPlanNameChars = 200;
inline constexpr std::string_view kPlanNameTooLongMessage = "计划名称过长，无法获取该计划。";
Result<std::string> RequestedPlanName(std::string_view cellText);

// How much of a list entry a cell (or a chart legend entry) shows, and how much of the plan's
// name its tool tip tells. Names come from the network: only what is shown is bounded, the
// entry itself is kept whole for the requests it leads to.
inline constexpr std::size_t kCellTextChars = 32;
inline constexpr std::size_t kToolTipNameChars = 200;

// The text a cell shows for a list entry.
std::string CellDisplayText(std::string_view cellText);

// The tool tip of a cell or a legend entry: the plan's whole name (bounded) and, for a ranking
// entry "name[rate]", its rate on a line of its own; empty for an empty entry.
std::string PlanToolTip(std::string_view cellText);

// The entry of a comma-joined path list that belongs to a cell; an error when the list is shorter
// or the entry is no plain path on the list's own server.
Result<std::string> PathOfCell(const std::vector<std::string>& paths, GridCell cell);

// The third "_" field of a play name (the plan kind), empty when it has fewer fields.
std::string PlanKindOfPlay(std::string_view playName);

} // namespace qinglan
