#pragma once

#include "DrawCursor.h"
#include "HistoryDraw.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan {

// The basic trend chart (走势图): the newest draws in rows, oldest first, and for each position a
// group of columns, one per digit (or per class of a digit: 大小, 单双, 012路). The drawn column of a
// row is marked; every other cell holds its omission: the periods since that column last came at
// that position, counted back over the whole stored history, not only the rows shown.

// The row counts the window offers; "全部" shows every stored draw up to kMostTrendRows.
inline constexpr int kTrendRowChoices[] = {30, 50, 100, 200, 500, 1000};
inline constexpr int kMostTrendRows = 5000;
inline constexpr int kTrendPositions = 5; // 万 千 百 十 个
inline constexpr std::array<std::string_view, kTrendPositions> kTrendPositionNames = {"万", "千", "百", "十",
                                                                                      "个"};

// What a position's columns stand for.
enum class TrendKind
{
    Digit,    // 0 - 9
    BigSmall, // 大 (5-9), 小 (0-4)
    OddEven,  // 单, 双
    Road      // 0路, 1路, 2路
};

// 10, 2, 2, 3.
int TrendColumnCount(TrendKind kind);
// The column heads of one position: "0" … "9", "大" "小", "单" "双", "0路" "1路" "2路".
std::vector<std::string_view> TrendColumnNames(TrendKind kind);
// The column a digit falls in.
int TrendColumnOf(TrendKind kind, int digit);

// One shown row.
struct TrendRow
{
    std::string period; // 期号
    std::string number; // 开奖号 as stored
    bool drawn = false; // five digits; a "——" row has no marks and counts nowhere
};

// The figures under the rows, per position and column, over the rows shown.
struct TrendColumnStatistics
{
    int appearances = 0;     // 出现次数: drawn rows where the column came
    double meanOmission = 0; // 平均遗漏: (drawn rows - appearances) / (appearances + 1)
    int largestOmission = 0; // 最大遗漏: the largest omission among the rows shown
    int longestRun = 0;      // 最大连出: the most drawn rows in a row where the column came
    int currentOmission = 0; // 当前遗漏: the omission at the newest drawn row shown
    bool operator==(const TrendColumnStatistics&) const = default;
};

inline constexpr std::array<std::string_view, 4> kTrendStatisticsNames = {"出现次数", "平均遗漏", "最大遗漏",
                                                                          "最大连出"};
inline constexpr std::string_view kCurrentOmissionName = "当前遗漏";

struct TrendTable
{
    TrendKind kind = TrendKind::Digit;
    int columns = 10;           // per position
    std::vector<TrendRow> rows; // oldest first
    // rows × kTrendPositions × columns, row-major: the omission of each cell, 0 where the column
    // came. A "——" row holds kNoOmission in every cell.
    std::vector<std::int32_t> omissions;
    // The same shape: the cell's column has not come since the oldest stored draw, so its omission
    // counts from there (a floor, not the true count).
    std::vector<std::uint8_t> sinceOldest;
    std::vector<TrendColumnStatistics> statistics; // kTrendPositions × columns

    static constexpr std::int32_t kNoOmission = -1;

    int omission(int row, int position, int column) const
    {
        return omissions[(static_cast<std::size_t>(row) * kTrendPositions + position) * columns + column];
    }
    bool countsFromOldest(int row, int position, int column) const
    {
        return sinceOldest[(static_cast<std::size_t>(row) * kTrendPositions + position) * columns + column] !=
               0;
    }
    // The marked column of a row at a position, -1 for a "——" row.
    int mark(int row, int position) const;
    const TrendColumnStatistics& columnStatistics(int position, int column) const
    {
        return statistics[static_cast<std::size_t>(position) * columns + column];
    }
};

// The charts of the newest `rows` stored draws (1 - kMostTrendRows; fewer when fewer are stored),
// one per kind, from the whole history handed over oldest first. A digit at a position counts one
// more omission at every drawn row it misses; a "——" draw changes nothing. A column never seen
// counts from the oldest stored draw (1 there when it missed) and is marked sinceOldest.
//
// It holds the draws of the rows shown and, per kind, position and column, where the column last
// came before them: a draw older than the rows shown is counted and dropped, so a history of
// millions costs what the rows shown cost.
class TrendTableBuilder
{
public:
    TrendTableBuilder(int rows, std::vector<TrendKind> kinds);
    // The next older-to-newer draw.
    void add(const HistoryDraw& draw);
    // The draws added so far.
    std::size_t drawsAdded() const { return m_added; }
    // One table per kind, in the order given.
    std::vector<TrendTable> finish() const;

private:
    struct KindState
    {
        TrendKind kind;
        int columns;
        std::vector<std::int32_t> lastCame; // per position and column, counted in drawn rows
    };
    void countBefore(const std::string& number);

    std::size_t m_wanted;
    std::vector<KindState> m_kinds;
    std::int32_t m_drawnBefore = 0; // drawn rows older than the rows kept
    std::vector<HistoryDraw> m_kept; // the newest m_wanted draws, a ring from m_oldest
    std::size_t m_oldest = 0;
    std::size_t m_added = 0;
};

// The tables of `kinds` from a cursor handing the history oldest first, and how many draws it
// handed; nothing when `keepGoing` (asked every few thousand draws) says stop.
struct TrendTables
{
    std::vector<TrendTable> tables;
    std::size_t storedDraws = 0;
};
std::optional<TrendTables> BuildTrendTables(DrawCursor& oldestFirst, int rows, const std::vector<TrendKind>& kinds,
                                            const std::function<bool()>& keepGoing = {});

// The chart of one kind from the whole history, newest first.
TrendTable BuildTrendTable(const std::vector<HistoryDraw>& newestFirst, int rows, TrendKind kind);

// One figure under the rows as the tool prints it: statistic 0 - 3 in the order of
// kTrendStatisticsNames (平均遗漏 with one decimal, rounded half up), 4 for 当前遗漏.
std::string TrendStatisticText(const TrendColumnStatistics& figures, int statistic);

// The text qinglan-tool trend prints for one position (0 = 万 … 4 = 个): with csv, a header
// "period,draw,0,…,9" (the column names of the kind), one line per row, oldest first, "period,draw,"
// and the omissions (empty cells for a "——" row), then one line per statistics row, "出现次数,," and
// the values (平均遗漏 with one decimal). Without csv, the same as aligned columns for reading.
std::string TrendText(const TrendTable& table, int position, bool csv);

// The three positions whose 和值, 跨度 and 组态 the chart shows beside one position, as the field's
// charts group them: 万 and 千 with 前三 (万千百), 百, 十 and 个 with 后三 (百十个).
struct TrendGroup
{
    std::string_view name; // "前三", "后三"
    int first = 0;         // the first of its three positions
};
TrendGroup TrendGroupOf(int position);

// A group's shape: 豹子 (three alike), 组三 (two alike), 组六 (all three differ).
enum class TrendForm
{
    None, // a row without a draw
    Leopard,
    Pair,
    Distinct
};
// "豹子", "组三", "组六"; empty for None.
std::string_view TrendFormName(TrendForm form);

// The figures of a group in one draw; form None (and the rest 0) when the number is not five digits.
struct TrendGroupFigures
{
    int sum = 0;  // 和值, 0 - 27
    int span = 0; // 跨度: largest digit - smallest, 0 - 9
    TrendForm form = TrendForm::None;
    bool operator==(const TrendGroupFigures&) const = default;
};
TrendGroupFigures TrendGroupFiguresOf(std::string_view number, const TrendGroup& group);
inline constexpr std::array<std::string_view, 3> kTrendGroupColumnNames = {"和值", "跨度", "组态"};

} // namespace qinglan
