/*
 * Runs the verify command. It checks its options, reads the bet list from a file of bounded size
 * and validates the list against the positions. Only then does it load the newest N draws and
 * print the report from VerifyBets. Every failure writes one line on stderr: argument faults exit
 * 2, while input, history and verification failures exit 1.
 */
#include "ToolCommands.h"
#include "ToolFiles.h"
#include "ConfigDb.h"
#include "makers/Verification.h"
#include "text/BoundedFile.h"

#include <charconv>
#include <optional>
#include <filesystem>
#include <ostream>

namespace qinglan::tool {

namespace {

// The upper bound for --periods; the value's error message states the same 100000.
constexpr int kMostPeriods = 100000;

std::vector<HistoryDraw> ToHistory(const std::vector<DrawRecord>& records)
{
    std::vector<HistoryDraw> draws;
    draws.reserve(records.size());
    for (const auto& record : records)
        draws.push_back({record.period, record.number});
    return draws;
}

} // namespace

int RunVerify(const Args& args, std::ostream& out, std::ostream& err)
{
    std::optional<std::string> positionsText;
    std::optional<int> periods;
    std::optional<std::string> betsFile;
    std::string dataDirOption;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option != "--positions" && option != "--periods" && option != "--bets" && option != "--data-dir")
            return UnknownOption(err, "verify", option);
        if (i + 1 >= args.size())
            return MissingValue(err, option);
        const std::string& value = args[++i];
        if (option == "--positions") {
            positionsText = value;
        } else if (option == "--periods") {
            int count = 0;
            const auto [ptr, error] = std::from_chars(value.data(), value.data() + value.size(), count);
            // The same rules as the trend command's counts: digits only, nothing trailing, from 1
            // to kMostPeriods.
            if (value.empty() || error != std::errc() || ptr != value.data() + value.size() || count < 1 ||
                count > kMostPeriods)
                return BadValue(err, option, "1 到 100000 的期数", value);
            periods = count;
        } else if (option == "--bets") {
            betsFile = value;
        } else {
            dataDirOption = value;
        }
    }
    // --positions, --periods and --bets are all required; --data-dir is optional.
    if (!positionsText || !periods || !betsFile)
        return BadUsage(err, "verify 缺少 --positions、--periods 和 --bets");

    // No position at all is the window's own message; a malformed set is a usage error.
    PositionSet positions;
    if (!positionsText->empty()) {
        auto parsed = PositionSet::parse(*positionsText);
        if (!parsed)
            return BadValue(err, "--positions", "从小到大的位置 1-5，如 345", *positionsText);
        positions = parsed.value();
    }
    // The file is read whole, up to kMaxListFileBytes; a file that cannot be read or is over that
    // limit is a refused input.
    const auto bets = ReadFileBounded(*betsFile, kMaxListFileBytes);
    if (!bets)
        return RefusedInput(err, bets.error().message);
    // The bets are checked before the history is read, so a bad list fails without opening the
    // store.
    if (const auto problem = CheckVerificationInput(positions, *bets)) {
        err << problem->message << '\n';
        return kExitFailed;
    }

    const auto records = ReadToolHistory(ResolveToolDataDir(dataDirOption), *periods);
    if (!records.ok()) {
        err << records.error().message << '\n';
        return kExitFailed;
    }
    const std::vector<HistoryDraw> draws = ToHistory(*records);
    const auto report = VerifyBets(positions, *bets, draws);
    if (!report) {
        err << report.error().message << '\n';
        return kExitFailed;
    }
    out << report->text() << '\n';
    // The output is not checked here; RunTool does that after the command returns.
    return kExitOk;
}

} // namespace qinglan::tool
