/*
 * Turns the betting results into the text the user reads: the back-test summary, the figures at a
 * plain multiple, the advice for the current period, and the plan table. The plan table is written
 * either as CSV or as columns padded by display width. Money goes through YuanText, and the
 * table's rate goes through RateText in exact integer arithmetic so the shown percentage does not
 * depend on floating-point rounding.
 */
#include "BettingPlan.h"
#include "PlanSteps.h"

#include <array>
#include <cstdio>

namespace qinglan::betting {

using detail::Wide;

namespace {

// The buffer is far wider than any two-decimal figure printed here, and snprintf truncates rather
// than overruns.
std::string TwoDecimals(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

// profit / total in per cent with two decimals, worked in integers and rounded half away from zero.
std::string RateText(Fen profit, Fen total)
{
    // A zero or negative total has no meaningful rate, so it shows as 0.00.
    if (total <= 0)
        return "0.00";
    const Wide hundredths = Wide(profit) * 10000;
    const Wide magnitude = hundredths < 0 ? -hundredths : hundredths;
    // The result is hundredths of a per cent, rounded half up on the magnitude. For example,
    // profit 1 on total 3 gives (20000 + 3) / 6 = 3333, shown as 33.33. Profit 1 on total 20000 is
    // exactly half a hundredth and gives (20000 + 20000) / 40000 = 1, shown as 0.01.
    const Wide rounded = (2 * magnitude + total) / (2 * Wide(total));
    const auto whole = static_cast<std::uint64_t>(rounded / 100);
    const auto cents = static_cast<int>(rounded % 100);
    // The minus sign is dropped when the rounded magnitude is 0, so a tiny loss prints 0.00, never
    // -0.00.
    std::string text = (hundredths < 0 && rounded > 0 ? "-" : "") + std::to_string(whole) + ".";
    text += static_cast<char>('0' + cents / 10);
    text += static_cast<char>('0' + cents % 10);
    return text;
}

// Columns line up in a fixed-width font, where a Chinese character takes two places.
std::size_t DisplayWidth(std::string_view text)
{
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The sequence length comes from the lead byte of a UTF-8 sequence. Every non-ASCII
        // character counts as two columns, so "盈利率" (9 bytes) has width 6.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        width += lead < 0x80 ? 1 : 2;
        i += length;
    }
    return width;
}

} // namespace

// Multiline summary of a back-test. The starting-capital part appears only when it is non-zero,
// and the bust line and the stop message only when present.
std::string PlanSummaryText(const PlanSummary& summary, const std::vector<PlanInput>& inputs)
{
    std::string text;
    if (summary.startingCapital != 0)
        text += "起始资金 " + YuanText(summary.startingCapital) + "元，";
    text += "最终余额 " + YuanText(summary.finalBalance) + "元\n";
    text += "总投入 " + YuanText(summary.totalSpent) + "元，总返奖 " + YuanText(summary.totalReturned) +
            "元，每元回报 " + TwoDecimals(summary.returnPerYuan) + "\n";
    text += "共 " + std::to_string(summary.cycles) + " 轮：中奖 " + std::to_string(summary.cyclesWon) +
            " 轮，止损放弃 " + std::to_string(summary.cyclesStopLoss) + " 轮，限倍放弃 " +
            std::to_string(summary.cyclesCapped) + " 轮";
    if (summary.cyclesListEnd > 0)
        text += "，倍数表走完 " + std::to_string(summary.cyclesListEnd) + " 轮";
    text += "\n";
    text += "最长连挂 " + std::to_string(summary.longestMissRun) + " 期，倍数到 " +
            std::to_string(summary.longestMissRunMultiple) + "\n";
    text += "最大回撤 " + YuanText(summary.largestDrawdown) + "元\n";
    text += "资金需求 " + YuanText(summary.capitalNeeded) + "元\n";
    // bustAt is an index into inputs. PeriodName falls back to its 1-based place when that input
    // has no period code.
    if (summary.bustAt)
        text += detail::PeriodName(inputs, static_cast<std::size_t>(*summary.bustAt)) + "爆仓\n";
    if (!summary.stopMessage.empty())
        text += summary.stopMessage + "\n";
    return text;
}

std::string HonestFiguresText(const HonestFigures& figures)
{
    const PlanSummary& one = figures.atOne;
    std::string text = "倍投前（" + std::to_string(figures.multiple) + " 倍）：盈亏 " +
                       YuanText(one.finalBalance) + "元，总投入 " + YuanText(one.totalSpent) + "元，总返奖 " +
                       YuanText(one.totalReturned) + "元，每元回报 " + TwoDecimals(one.returnPerYuan) + "\n";
    text += "命中率 " + TwoDecimals(figures.hitRate * 100) + "%（" + std::to_string(figures.hits) + "/" +
            std::to_string(figures.tested) + "），单注每元期望回报 " +
            TwoDecimals(figures.expectedReturnPerYuan) + "\n";
    text += std::string(kPlanHonestNote) + "\n";
    return text;
}

std::string NextBetText(const NextBet& next)
{
    std::string text = "本期该投";
    if (!next.period.empty())
        text += "（第 " + next.period + " 期）";
    text += "：";
    // When nothing is to be bet, the reason replaces the step, multiple and cost.
    if (!next.bets)
        return text + "不投，" + next.why;
    return text + "第 " + std::to_string(next.step) + " 步，" + std::to_string(next.multiple) + " 倍，投入 " +
           YuanText(next.cost) + "元";
}

std::string PlanTableText(const PlanTable& table, bool csv)
{
    std::vector<std::array<std::string, 7>> rows;
    rows.reserve(table.steps.size() + 1);
    // All seven cells of each row are built first, so the column widths can be measured before any
    // line is written.
    for (const auto& step : table.steps)
        rows.push_back({std::to_string(step.step), std::to_string(step.multiple), YuanText(step.cost),
                        YuanText(step.total), YuanText(step.ret), YuanText(step.profit),
                        RateText(step.profit, step.total) + (csv ? "" : "%")});
    std::string text;
    if (csv) {
        // The CSV has English column names, plain yuan figures and no % sign, so a spreadsheet can
        // read the numbers.
        text = "step,multiple,cost,total,return,profit,rate\n";
        for (const auto& row : rows) {
            for (std::size_t i = 0; i < row.size(); ++i)
                text += (i > 0 ? "," : "") + row[i];
            text += '\n';
        }
        // A table cut short says so where its rows end, as a comment line.
        if (!table.stopMessage.empty())
            text += "# " + table.stopMessage + '\n';
        return text;
    }
    // No step: no columns and no total of nothing, only why.
    if (rows.empty())
        return table.stopMessage.empty() ? std::string() : table.stopMessage + '\n';
    // The header row is added only after the empty check, so a table with no steps prints no
    // header.
    rows.insert(rows.begin(), {"步", "倍数", "当期投入", "累计投入", "中奖返奖", "中奖盈利", "盈利率"});
    std::array<std::size_t, 7> widths{};
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], DisplayWidth(row[i]));
    }
    // Each cell is padded on its left up to its column's widest display width, which right-aligns
    // it. Every column after the first gets 2 extra spaces as a separator.
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            // Numbers right-aligned, two spaces between columns.
            line += std::string(widths[i] - DisplayWidth(row[i]) + (i > 0 ? 2 : 0), ' ') + row[i];
        }
        text += line + '\n';
    }
    // The total if every step misses comes under the rows, followed by the reason the table
    // stopped, if any.
    text += "全部不中共投入 " + YuanText(table.totalIfAllMiss) + "元\n";
    if (!table.stopMessage.empty())
        text += table.stopMessage + '\n';
    return text;
}

} // namespace qinglan::betting
