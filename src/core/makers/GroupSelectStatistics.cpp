/*
 * Turns the shared statistics rows into group-select rows for three chosen positions of the draws,
 * newest first. The group number is taken from the digit set of the sub-number. Sum, span and
 * shape are copied only for analysed rows, and the omission fields for every row.
 */
#include "GroupSelectStatistics.h"

#include "MakerModel.h"

namespace qinglan::makers {

Result<std::vector<GroupSelectStatisticsRow>> GroupSelectStatistics(const std::vector<HistoryDraw>& newestFirst,
                                                                    const PositionSet& positions,
                                                                    int omissionWindow, OmissionSource source)
{
    // A group number needs exactly three positions; any other count returns the error before any
    // row is built.
    if (positions.size() != 3)
        return Error{std::string(kMessageGroupSelectPositions)};
    // The group number holds the same digits as the sub-number, so omissions counted on either agree.
    StatisticsSettings settings;
    settings.positions = positions;
    settings.omissionWindow = omissionWindow;
    settings.source = source;
    std::vector<GroupSelectStatisticsRow> rows;
    rows.reserve(newestFirst.size());
    for (auto& full : BuildStatisticsRows(newestFirst, settings)) {
        GroupSelectStatisticsRow row;
        row.period = std::move(full.period);
        row.number = std::move(full.number);
        // A row that was not analysed keeps only its period, its number and the omission fields.
        if (full.analysed) {
            row.groupNumber = DigitsOf(DigitMaskOf(full.subNumber));
            row.sum = std::move(full.sum);
            row.span = std::move(full.span);
            row.shape = std::move(full.shape);
        }
        row.hasOmissions = full.hasOmissions;
        row.omissions = full.omissions;
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace qinglan::makers
