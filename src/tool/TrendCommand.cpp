/*
 * Runs the trend command. It parses --periods, --position, --csv and --data-dir, then walks the
 * whole stored history oldest first. From that it builds the digit trend table for the requested
 * number of rows and prints the chosen position as text or CSV.
 */
#include "ToolCommands.h"
#include "ToolFiles.h"
#include "draws/TrendChart.h"

#include <charconv>
#include <optional>
#include <ostream>

namespace qinglan::tool {

namespace {

// A whole number from `least` to `most`, nothing else.
std::optional<int> ParseCount(const std::string& text, int least, int most)
{
    int value = 0;
    // from_chars takes no leading '+' or spaces, so "+5" and " 5" fail; any trailing character
    // fails the end check.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < least ||
        value > most)
        return std::nullopt;
    return value;
}

} // namespace

int RunTrend(const Args& args, std::ostream& out, std::ostream& err)
{
    // Defaults: 30 rows, position 1.
    int rows = 30;
    int position = 1;
    bool csv = false;
    std::string dataDirOption;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--csv") {
            csv = true;
            continue;
        }
        if (option != "--periods" && option != "--position" && option != "--data-dir")
            return UnknownOption(err, "trend", option);
        if (i + 1 >= args.size())
            return MissingValue(err, option);
        const std::string& value = args[++i];
        if (option == "--data-dir") {
            dataDirOption = value;
        } else if (option == "--periods") {
            const auto count =
                value == "all" ? std::optional<int>(kMostTrendRows) : ParseCount(value, 1, kMostTrendRows);
            if (!count)
                return BadValue(err, option, "1 到 " + std::to_string(kMostTrendRows) + " 的期数或 all",
                                value);
            rows = *count;
        } else {
            // The position is typed from 1 to kTrendPositions and converted to a 0-based index
            // when printing.
            const auto picked = ParseCount(value, 1, kTrendPositions);
            if (!picked)
                return BadValue(err, option, "位置 1（万）到 5（个）", value);
            position = *picked;
        }
    }

    // Omissions count back over every stored draw, walked once; only the rows shown are kept.
    const auto table = ReadStore(ResolveToolDataDir(dataDirOption), [rows](ConfigDb& db) {
        auto cursor = db.drawsOldestFirst();
        // Only the Digit kind is asked for, so tables.front() is that table, moved out of the
        // built result.
        return std::move(BuildTrendTables(cursor, rows, {TrendKind::Digit})->tables.front());
    });
    if (!table.ok()) {
        err << table.error().message << '\n';
        return kExitFailed;
    }
    out << TrendText(table.value(), position - 1, csv);
    // A failed write also fails the command here; RunTool checks the output again after the
    // command returns.
    return out ? kExitOk : kExitFailed;
}

} // namespace qinglan::tool
