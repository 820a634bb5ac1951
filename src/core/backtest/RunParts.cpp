/*
 * Helpers shared by both ways of running a back-test. They work out a period's winner at the
 * chosen positions and read the cancel flag. They turn a maker's result text into a per-number
 * survivor table or check it for one entry. They also send each maker's settings to its own make
 * function and cut a five-star table down to one row.
 */
#include "RunParts.h"

#include "makers/MakerTests.h"
#include "model/BetText.h"
#include "model/Classification.h"
#include "text/TextUtil.h"

namespace qinglan::backtest::run {

Winner WinnerOf(MakerKind kind, const std::string& draw, const PositionSet& positions)
{
    // Left as is, with possible false, when the sub-number fails or is empty.
    Winner winner;
    const auto sub = SubNumber(draw, positions);
    if (!sub.ok() || sub->empty())
        return winner;
    winner.text = *sub;
    // Group select sorts the digits, so a draw reading "381" becomes "138", with 3 distinct digits
    // and groupSix true. A draw like "777" has 1 distinct digit and stays impossible.
    if (kind == MakerKind::GroupSelect) {
        std::sort(winner.text.begin(), winner.text.end());
        const int distinct = DigitCount(DigitMaskOf(winner.text));
        if (distinct == 1)
            return winner;
        winner.groupSix = distinct == 3;
    }
    winner.possible = true;
    winner.number = std::stoi(winner.text);
    return winner;
}

bool Cancelled(const BacktestControl& control)
{
    // A null flag means the run is never cancelled.
    return control.cancel != nullptr && control.cancel->load(std::memory_order_relaxed);
}

Error CancelledError()
{
    return Error{std::string(kMessageBacktestCancelled)};
}

// The numbers of a result list of the width; entries of another shape are passed over.
std::vector<char> Survivors(std::string_view result, int width)
{
    std::vector<char> kept(static_cast<std::size_t>(CandidateCount(width)), 0);
    for (const auto entry : Split(TrimBlanks(result), " ")) {
        if (entry.size() != static_cast<std::size_t>(width) || !IsDigitText(entry))
            continue;
        int value = 0;
        // Builds the entry's base-ten value, so "07" gives 7. Repeated entries set the same slot
        // again.
        for (const char c : entry)
            value = value * 10 + (c - '0');
        kept[static_cast<std::size_t>(value)] = 1;
    }
    return kept;
}

bool HoldsEntry(std::string_view result, std::string_view entry)
{
    // Only whole space-separated entries match; a prefix does not.
    for (const auto item : Split(TrimBlanks(result), " ")) {
        if (item == entry)
            return true;
    }
    return false;
}

Result<MakerOutcome> Make(const TwoStarSettings& s, const MakerContext&, const FiveStarTable*)
{
    return MakeTwoStar(s);
}
Result<MakerOutcome> Make(const ThreeStarSettings& s, const MakerContext&, const FiveStarTable*)
{
    return MakeThreeStar(s);
}
Result<MakerOutcome> Make(const FourStarSettings& s, const MakerContext&, const FiveStarTable*)
{
    return MakeFourStar(s);
}
Result<MakerOutcome> Make(const FiveStarSettings& s, const MakerContext& context, const FiveStarTable* table)
{
    // Only the five-star maker takes the table and the cancel flag.
    return MakeFiveStar(s, table, context.cancel);
}
Result<MakerOutcome> Make(const GroupSelectSettings& s, const MakerContext&, const FiveStarTable*)
{
    auto run = MakeGroupSelect(s);
    // A group-select notice becomes the error; without one, the outcome is read as present.
    if (run.notice)
        return Error{run.notice->text};
    return std::move(*run.outcome);
}

// The five-star table holding the one row of a number, for a quick run of the database filters.
FiveStarTable OneRowTable(const FiveStarTable& table, std::int32_t row)
{
    FiveStarTable one;
    // The row must be a valid index. Both pair lists are copied whole, so the row's list indices
    // still resolve.
    one.rows.push_back(table.rows[static_cast<std::size_t>(row)]);
    one.pairSumLists = table.pairSumLists;
    one.pairDiffLists = table.pairDiffLists;
    return one;
}

} // namespace qinglan::backtest::run
