/*
 * Builds trend chart tables from draws fed oldest first, and prints one position of a table.
 * TrendTableBuilder keeps a ring of the newest wanted draws. Each draw pushed out of the ring is
 * folded into counters that record, per kind, position and column, the drawn row at which the
 * column last came. finish replays the kept rows from copies of those counters to fill the
 * omissions, the since-oldest flags and the column statistics. TrendText then writes one position
 * as CSV or as aligned text.
 */
#include "TrendChart.h"

#include "model/Classification.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cmath>

namespace qinglan {

namespace {

// A stored number the chart marks: exactly five ASCII digits. Anything else ("——", a damaged
// row) is a row without marks.
bool IsDrawn(std::string_view number)
{
    return number.size() == kTrendPositions &&
           std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Columns a terminal gives the text: CJK characters take two, everything else one.
std::size_t DisplayWidth(std::string_view text)
{
    std::size_t width = 0;
    // Code points from U+2E80 up count two columns, which covers heads such as 期号 and 大; ASCII
    // digits and '+' count one. The loop relies on NextCodePoint moving pos past each code point.
    for (std::size_t pos = 0; pos < text.size();)
        width += NextCodePoint(text, pos) >= 0x2E80 ? 2 : 1;
    return width;
}

void PadRight(std::string& out, std::string_view text, std::size_t width)
{
    out += text;
    // Text already as wide as width, or wider, gets no padding and is never cut.
    for (std::size_t w = DisplayWidth(text); w < width; ++w)
        out += ' ';
}

void PadLeft(std::string& out, std::string_view text, std::size_t width)
{
    for (std::size_t w = DisplayWidth(text); w < width; ++w)
        out += ' ';
    out += text;
}

} // namespace

int TrendColumnCount(TrendKind kind)
{
    switch (kind) {
    case TrendKind::Digit:
        return 10;
    case TrendKind::BigSmall:
        return 2;
    case TrendKind::OddEven:
        return 2;
    case TrendKind::Road:
        return 3;
    }
    // Reached only for a value outside the enum, which falls back to the digit layout.
    return 10;
}

std::vector<std::string_view> TrendColumnNames(TrendKind kind)
{
    switch (kind) {
    case TrendKind::Digit:
        return {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    case TrendKind::BigSmall:
        return {"大", "小"};
    case TrendKind::OddEven:
        return {"单", "双"};
    case TrendKind::Road:
        return {"0路", "1路", "2路"};
    }
    return {};
}

int TrendColumnOf(TrendKind kind, int digit)
{
    switch (kind) {
    case TrendKind::Digit:
        return digit;
    case TrendKind::BigSmall:
        // Column 0 is 大 and column 1 is 小, the order of TrendColumnNames: 7 gives 0 and 3 gives 1.
        return digit >= 5 ? 0 : 1;
    case TrendKind::OddEven:
        // 单 is column 0: 7 gives 0 and 4 gives 1.
        return digit % 2 == 1 ? 0 : 1;
    case TrendKind::Road:
        // 8 gives column 2, which is 2路.
        return digit % 3;
    }
    return digit;
}

int TrendTable::mark(int row, int position) const
{
    // row and position are not range-checked, so the caller keeps them within rows and
    // kTrendPositions.
    const TrendRow& shown = rows[static_cast<std::size_t>(row)];
    if (!shown.drawn)
        return -1;
    return TrendColumnOf(kind, shown.number[static_cast<std::size_t>(position)] - '0');
}

TrendTableBuilder::TrendTableBuilder(int rows, std::vector<TrendKind> kinds)
    : m_wanted(static_cast<std::size_t>(std::clamp(rows, 1, kMostTrendRows)))
{
    for (const TrendKind kind : kinds) {
        const int columns = TrendColumnCount(kind);
        // Every lastCame cell starts at 0, meaning the column has not come since the oldest stored
        // draw.
        m_kinds.push_back({kind, columns, std::vector<std::int32_t>(static_cast<std::size_t>(kTrendPositions) * columns, 0)});
    }
}

// The drawn rows are counted from the oldest stored draw, and for each position and column the
// count at the drawn row where it last came (0: not since the oldest stored draw). A cell's
// omission is the difference, so a draw before the shown rows costs one store per position.
void TrendTableBuilder::countBefore(const std::string& number)
{
    if (!IsDrawn(number))
        return;
    // Only drawn rows advance the counter, so a "——" draw adds no omission anywhere.
    ++m_drawnBefore;
    for (KindState& state : m_kinds) {
        for (int position = 0; position < kTrendPositions; ++position) {
            const int column = TrendColumnOf(state.kind, number[static_cast<std::size_t>(position)] - '0');
            state.lastCame[static_cast<std::size_t>(position) * state.columns + column] = m_drawnBefore;
        }
    }
}

void TrendTableBuilder::add(const HistoryDraw& draw)
{
    ++m_added;
    // Until the ring is full, draws are simply appended: m_oldest stays 0 and m_kept is already
    // oldest first.
    if (m_kept.size() < m_wanted) {
        m_kept.push_back(draw);
        return;
    }
    // The oldest kept draw leaves the rows shown: counted, and its place reused.
    HistoryDraw& oldest = m_kept[m_oldest];
    countBefore(oldest.number);
    oldest.period.assign(draw.period);
    oldest.number.assign(draw.number);
    // With 3 wanted and draws A to E added, the ring holds D, E, C with m_oldest 2, and finish
    // reads it back as C, D, E.
    m_oldest = (m_oldest + 1) % m_wanted;
}

std::vector<TrendTable> TrendTableBuilder::finish() const
{
    std::vector<TrendTable> tables;
    tables.reserve(m_kinds.size());
    const std::size_t shown = m_kept.size();
    for (const KindState& state : m_kinds) {
        TrendTable& table = tables.emplace_back();
        table.kind = state.kind;
        table.columns = state.columns;
        const std::size_t cellsPerRow = static_cast<std::size_t>(kTrendPositions) * state.columns;
        table.statistics.assign(cellsPerRow, TrendColumnStatistics{});
        if (shown == 0)
            continue;

        // finish works on copies so that it stays const and can run again; the replay starts from
        // the counts of the draws already folded out of the ring.
        std::int32_t drawnCount = m_drawnBefore;
        std::vector<std::int32_t> lastCame = state.lastCame;
        table.rows.reserve(shown);
        // Cells of a "——" row keep kNoOmission and a since-oldest flag of 0, because the loop
        // skips that row.
        table.omissions.assign(shown * cellsPerRow, TrendTable::kNoOmission);
        table.sinceOldest.assign(shown * cellsPerRow, 0);
        std::vector<int> run(cellsPerRow, 0);
        int drawnShown = 0;
        for (std::size_t i = 0; i < shown; ++i) {
            // Before the ring fills, m_oldest is 0 and the modulo changes nothing; once it is
            // full, shown equals m_wanted.
            const HistoryDraw& draw = m_kept[(m_oldest + i) % shown];
            TrendRow& row = table.rows.emplace_back();
            row.period = draw.period;
            row.number = draw.number;
            row.drawn = IsDrawn(draw.number);
            if (!row.drawn)
                continue;
            ++drawnCount;
            for (int position = 0; position < kTrendPositions; ++position) {
                const int column = TrendColumnOf(state.kind, draw.number[static_cast<std::size_t>(position)] - '0');
                lastCame[static_cast<std::size_t>(position) * state.columns + column] = drawnCount;
            }
            ++drawnShown;
            const std::size_t base = i * cellsPerRow;
            for (std::size_t cell = 0; cell < cellsPerRow; ++cell) {
                // Suppose 10 drawn rows lie before the shown ones and a column last came at count
                // 7. A miss at the first drawn shown row (count 11) gives omission 4. The omission
                // is 0 exactly where the column came in this row.
                const std::int32_t omission = drawnCount - lastCame[cell];
                table.omissions[base + cell] = omission;
                // The flag is set while lastCame is still 0 after this row, so the omission equals
                // drawnCount, counted from the oldest stored draw.
                table.sinceOldest[base + cell] = lastCame[cell] == 0 ? 1 : 0;
                TrendColumnStatistics& figures = table.statistics[cell];
                if (omission == 0) {
                    ++figures.appearances;
                    // run counts consecutive drawn rows where the column came. A "——" row is
                    // skipped before this point, so it neither extends nor breaks a run.
                    figures.longestRun = std::max(figures.longestRun, ++run[cell]);
                } else {
                    run[cell] = 0;
                }
                figures.largestOmission = std::max(figures.largestOmission, omission);
                // Overwritten at every drawn row, so what remains is the newest drawn shown row's
                // omission.
                figures.currentOmission = omission;
            }
        }
        // 30 drawn rows with 5 appearances give 25 / 6, about 4.17; a column that never came gives
        // drawnShown / 1.
        for (auto& figures : table.statistics)
            figures.meanOmission =
                static_cast<double>(drawnShown - figures.appearances) / (figures.appearances + 1);
    }
    return tables;
}

std::optional<TrendTables> BuildTrendTables(DrawCursor& oldestFirst, int rows, const std::vector<TrendKind>& kinds,
                                            const std::function<bool()>& keepGoing)
{
    // keepGoing is asked only when the number of added draws reaches a multiple of 4096, so a
    // history smaller than that never asks it.
    constexpr std::size_t kDrawsPerCheck = 4096;
    TrendTableBuilder builder(rows, kinds);
    HistoryDraw draw;
    while (oldestFirst.next(draw)) {
        builder.add(draw);
        if (keepGoing && builder.drawsAdded() % kDrawsPerCheck == 0 && !keepGoing())
            return std::nullopt;
    }
    return TrendTables{builder.finish(), builder.drawsAdded()};
}

TrendTable BuildTrendTable(const std::vector<HistoryDraw>& newestFirst, int rows, TrendKind kind)
{
    TrendTableBuilder builder(rows, {kind});
    // Walked from the back so that the builder receives the draws oldest first, as add requires.
    for (auto draw = newestFirst.rbegin(); draw != newestFirst.rend(); ++draw)
        builder.add(*draw);
    // finish makes one table per kind and a single kind is passed, so front always exists.
    return std::move(builder.finish().front());
}

std::string TrendStatisticText(const TrendColumnStatistics& figures, int statistic)
{
    switch (statistic) {
    case 0:
        return std::to_string(figures.appearances);
    case 1: {
        // The mean is a fraction over appearances + 1: rounded half up from that fraction, so that
        // 0.25 reads 0.3 as by hand, and no locale puts a comma in it.
        const long long denominator = figures.appearances + 1;
        // Recovering the whole-number numerator first keeps double rounding error out of the
        // half-up step.
        const long long numerator = std::llround(figures.meanOmission * static_cast<double>(denominator));
        // A mean of 0.25 over denominator 4 gives numerator 1 and tenths (20 + 4) / 8 = 3, so the
        // text is "0.3". A mean of 0.5 over denominator 2 gives tenths (20 + 2) / 4 = 5, so the
        // text is "0.5".
        const long long tenths = (numerator * 20 + denominator) / (2 * denominator);
        std::string text = std::to_string(tenths / 10) + '.';
        text += static_cast<char>('0' + tenths % 10);
        return text;
    }
    case 2:
        return std::to_string(figures.largestOmission);
    case 3:
        return std::to_string(figures.longestRun);
    // Any other index, 4 included, prints the current omission.
    default:
        return std::to_string(figures.currentOmission);
    }
}

std::string TrendText(const TrendTable& table, int position, bool csv)
{
    std::string out;
    // A position outside 0..4 gives empty text.
    if (position < 0 || position >= kTrendPositions)
        return out;
    const auto names = TrendColumnNames(table.kind);
    const int columns = table.columns;
    const int rowCount = static_cast<int>(table.rows.size());
    if (csv) {
        out += "period,draw";
        for (auto name : names)
            (out += ',') += name;
        out += '\n';
        for (int row = 0; row < rowCount; ++row) {
            const TrendRow& shown = table.rows[static_cast<std::size_t>(row)];
            out += shown.period + ',' + shown.number;
            for (int column = 0; column < columns; ++column) {
                out += ',';
                // A "——" row keeps its commas but leaves the cells empty, so every line has the
                // same number of fields.
                if (shown.drawn)
                    out += std::to_string(table.omission(row, position, column));
            }
            out += '\n';
        }
        // Only the four names of kTrendStatisticsNames are written, so 当前遗漏 has no line here.
        for (int statistic = 0; statistic < static_cast<int>(kTrendStatisticsNames.size()); ++statistic) {
            out += kTrendStatisticsNames[static_cast<std::size_t>(statistic)];
            // This comma and the one before each value leave the draw field empty on statistics
            // lines.
            out += ',';
            for (int column = 0; column < columns; ++column)
                (out += ',') += TrendStatisticText(table.columnStatistics(position, column), statistic);
            out += '\n';
        }
        return out;
    }

    // For reading: the period column also holds the statistics' names; every value right-aligned.
    const std::string periodHead = "期号";
    const std::string drawHead = "开奖号";
    std::size_t periodWidth = DisplayWidth(periodHead);
    std::size_t drawWidth = DisplayWidth(drawHead);
    for (const auto& shown : table.rows) {
        periodWidth = std::max(periodWidth, DisplayWidth(shown.period));
        drawWidth = std::max(drawWidth, DisplayWidth(shown.number));
    }
    for (auto name : kTrendStatisticsNames)
        periodWidth = std::max(periodWidth, DisplayWidth(name));
    // One width for every value column, wide enough for the widest figure; each value is followed
    // by "+" when it counts from the oldest stored draw, else a blank, so the digits stay aligned.
    std::size_t cellWidth = 2;
    for (auto name : names)
        cellWidth = std::max(cellWidth, DisplayWidth(name));
    for (int column = 0; column < columns; ++column) {
        for (int statistic = 0; statistic < static_cast<int>(kTrendStatisticsNames.size()); ++statistic)
            cellWidth = std::max(
                cellWidth, TrendStatisticText(table.columnStatistics(position, column), statistic).size());
    }

    auto startLine = [&](std::string_view first, std::string_view second) {
        // Two extra columns separate the period from the draw.
        PadRight(out, first, periodWidth + 2);
        PadRight(out, second, drawWidth);
    };
    auto cell = [&](std::string_view text, char suffix) {
        out += ' ';
        PadLeft(out, text, cellWidth);
        out += suffix;
    };
    auto endLine = [&] {
        // Trailing blanks, from a blank suffix or an empty draw field, are trimmed from every
        // line.
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        out += '\n';
    };
    startLine(periodHead, drawHead);
    for (auto name : names)
        cell(name, ' ');
    endLine();
    for (int row = 0; row < rowCount; ++row) {
        const TrendRow& shown = table.rows[static_cast<std::size_t>(row)];
        startLine(shown.period, shown.number);
        // A "——" row prints only its period and number.
        for (int column = 0; shown.drawn && column < columns; ++column)
            cell(std::to_string(table.omission(row, position, column)),
                 table.countsFromOldest(row, position, column) ? '+' : ' ');
        endLine();
    }
    for (int statistic = 0; statistic < static_cast<int>(kTrendStatisticsNames.size()); ++statistic) {
        startLine(kTrendStatisticsNames[static_cast<std::size_t>(statistic)], "");
        for (int column = 0; column < columns; ++column)
            cell(TrendStatisticText(table.columnStatistics(position, column), statistic), ' ');
        endLine();
    }
    return out;
}

TrendGroup TrendGroupOf(int position)
{
    // Positions 0 and 1, and anything below, give 前三 from position 0; any other position gives 后三
    // from position 2.
    if (position <= 1)
        return {"前三", 0};
    return {"后三", 2};
}

std::string_view TrendFormName(TrendForm form)
{
    switch (form) {
    case TrendForm::Leopard:
        return "豹子";
    case TrendForm::Pair:
        return "组三";
    case TrendForm::Distinct:
        return "组六";
    case TrendForm::None:
        break;
    }
    return {};
}

TrendGroupFigures TrendGroupFiguresOf(std::string_view number, const TrendGroup& group)
{
    TrendGroupFigures figures;
    // A group that starts below 0 or would run past the fifth position gives the empty figures, as
    // does a number that is not five digits.
    if (!IsDrawn(number) || group.first < 0 || group.first + 3 > kTrendPositions)
        return figures;
    // The group's figures as the game classifies any three digits.
    const std::string_view three = number.substr(static_cast<std::size_t>(group.first), 3);
    figures.sum = DigitSum(three);
    figures.span = DigitSpan(three);
    const std::string shape = GroupShape3(three);
    // The shape text is compared with the form names; anything that is neither 豹子 nor 组三 counts as
    // 组六.
    figures.form = shape == TrendFormName(TrendForm::Leopard) ? TrendForm::Leopard
                   : shape == TrendFormName(TrendForm::Pair)  ? TrendForm::Pair
                                                              : TrendForm::Distinct;
    return figures;
}

} // namespace qinglan
