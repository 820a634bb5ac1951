/*
 * Dispatches qinglan-tool's command line. A static table pairs each command name with its usage
 * text, summary and handler, and the help text is printed from that same table in its order.
 * RunTool looks the first argument up in the table and hands the remaining arguments to that
 * command's handler. The error helpers give every command one wording and one exit code,
 * kExitBadUsage for bad arguments and kExitFailed for refused input files. ReadDayRangeOptions
 * parses the options shared by the commands that take a span of days, and RunTool checks through
 * OutputArrived that stdout really took what was written.
 */
#include "ToolCommands.h"

#include "CheckedOutput.h"

#include <ostream>

namespace qinglan::tool {

const std::vector<Command>& Commands()
{
    // A function-local static, built once on the first call. Its string_view fields point at
    // string literals, so they stay valid for the program's whole life.
    static const std::vector<Command> commands = {
        {"classify", "DIGITS", "sum, span, road, size, parity, edge, shape and pair lists of 2-5 digits", RunClassify},
        {"schedule", "[yyyy-MM-dd]", "the 120 draw times of a day (default today)", RunSchedule},
        {"next-period", "CODE [--today yyyy-MM-dd]", "the period that follows a drawn one", RunNextPeriod},
        {"convert", "PLAY_NAME NUMBER_TEXT | --pane FILE PLAY_NAME",
         "a plan's number text (or a plan text's waiting line) as single bets", RunConvert},
        {"intersect", "--tolerance 0,1 FILE...",
         "numbers that exactly the given counts of sets lack (one set of bets per file)", RunIntersect},
        {"verify", "--positions 345 --periods N --bets FILE [--data-dir DIR]",
         "a list of bets checked against the newest N draws: one line per draw, hit rate, runs", RunVerify},
        {"build-fivestar-db", "PATH", "write the five-star attribute database", RunBuildFiveStarDb},
        {"scheme-test", "[--tolerance 0,1] REPLY_FILE",
         "the numbers a custom scheme's plans agree on, from a saved proposals reply", RunSchemeTest},
        {"make", "2x|3x|4x|5x|zx --settings FILE [--explain] [--data-dir DIR] | 2x|3x|4x|zx --complement TEXT",
         "a maker's result for a settings file (kills per filter on stderr with --explain), or a complement",
         RunMake},
        {"backtest",
         "2x|3x|4x|5x|zx --settings FILE [--positions 345] [--periods N] [--no-refill] [--cost 2] [--multiple 1] "
         "[--prize P (zx: 320,160)] [--plan 利润率:20|翻倍:2|固定:3|自定义:1,2,4,8 [--max-multiple N] "
         "[--stop-after N] [--capital YUAN]] [--csv] [--data-dir DIR]",
         "a maker's settings run on each of the newest N stored periods: one line per period, the summary and "
         "how often each filter killed the winning number; with --plan the betting plan over those periods",
         RunBacktestCommand},
        {"trend", "[--periods N|all] [--position 1-5] [--csv] [--data-dir DIR]",
         "the trend chart of one position (1 = 万 … 5 = 个, default 1) over the newest N stored draws "
         "(default 30, all = up to 5000): per draw, oldest first, the periods each digit 0-9 has been "
         "absent, counted over the whole history (\"+\": not since the oldest stored draw; 0 where it came), "
         "then 出现次数, 平均遗漏, 最大遗漏 and 最大连出",
         RunTrend},
        {"plan-table",
         "--prize P --plan 利润率:20|翻倍:2|固定:3|自定义:1,2,4,8 [--bets 1] [--cost 2] [--multiple 1] "
         "[--steps 10] [--max-multiple N] [--stop-after N] [--csv]",
         "a betting plan laid out step by step: multiple, cost, total, return, profit and rate of a hit at each "
         "step, and what all steps missing cost; exits 1 when the prize can never reach the rate",
         RunPlanTable},
        {"import-history", "FILE [--check] [--skip-bad] [--replace] [--data-dir DIR]",
         "a draw list (period and number a line, UTF-8 or GB18030) checked whole, then stored in one "
         "transaction; --check writes nothing, --skip-bad passes over bad lines, --replace replaces stored "
         "draws the file gives with another number",
         RunImportHistory},
        {"export-history", "[--from yyyy-MM-dd] [--to yyyy-MM-dd] [--data-dir DIR]",
         "the stored draws as period,draw lines (yyyyMMdd-NNN), oldest first, with a header", RunExportHistory},
        {"download", "--from yyyy-MM-dd --to yyyy-MM-dd [--data-dir DIR]",
         "the award pages of those days from the results site in the settings, into the history (progress on "
         "stderr); lists the days not stored and exits 1 when any was left out",
         RunDownload},
    };
    return commands;
}

int BadUsage(std::ostream& err, std::string_view message)
{
    // Every bad-usage message is one line with the tool's name in front, whatever the command.
    err << "qinglan-tool: " << message << '\n';
    return kExitBadUsage;
}

int UnknownOption(std::ostream& err, std::string_view command, std::string_view option)
{
    // For example, UnknownOption(err, "trend", "--foo") names the command and the option as typed
    // on one line and returns 2.
    return BadUsage(err, std::string(command) + " 没有选项 '" + std::string(option) + "'；用法见 --help");
}

int MissingValue(std::ostream& err, std::string_view option)
{
    return BadUsage(err, std::string(option) + " 后面缺少值");
}

int BadValue(std::ostream& err, std::string_view option, std::string_view wanted, std::string_view value)
{
    return BadUsage(err, std::string(option) + " 应为" + std::string(wanted) + "，而不是 '" +
                             std::string(value) + "'");
}

std::optional<DayRangeOptions> ReadDayRangeOptions(const Args& args, std::string_view command,
                                                   std::ostream& err)
{
    DayRangeOptions options;
    // Options come as option/value pairs; reading the value with ++i makes the loop skip it.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        // Anything else, a bare positional argument included, is refused at once; the first fault
        // ends parsing with one message.
        if (option != "--from" && option != "--to" && option != "--data-dir") {
            UnknownOption(err, command, option);
            return std::nullopt;
        }
        // An option given as the last argument has no value.
        if (i + 1 >= args.size()) {
            MissingValue(err, option);
            return std::nullopt;
        }
        const std::string& value = args[++i];
        // The --data-dir value is kept as typed; the command resolves it later.
        if (option == "--data-dir") {
            options.dataDir = value;
            continue;
        }
        // A repeated --from or --to keeps the last value given. Neither option is required, and a
        // --from after the --to is not checked here.
        const auto day = ParseDate(value);
        if (!day) {
            BadValue(err, option, "日期 yyyy-MM-dd", value);
            return std::nullopt;
        }
        (option == "--from" ? options.from : options.to) = *day;
    }
    return options;
}

int RefusedInput(std::ostream& err, std::string_view reason)
{
    // The same one-line form as BadUsage, but with exit code 1 instead of 2.
    err << "qinglan-tool: " << reason << '\n';
    return kExitFailed;
}

namespace {

void PrintHelp(std::ostream& out)
{
    out << "Usage: qinglan-tool COMMAND [ARGUMENTS]\n\nCommands:\n";
    // Two lines per command: the name and usage, then the summary indented by six spaces.
    for (const auto& command : Commands())
        out << "  " << command.name << ' ' << command.usage << "\n      " << command.summary << '\n';
}

} // namespace

int RunTool(const Args& args, std::ostream& out, std::ostream& err)
{
    if (args.empty())
        return BadUsage(err, "缺少命令；用法见 --help");
    // Help is recognised only as the first argument; a "help" after a command name goes to that
    // command.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintHelp(out);
        // Help text that never reached stdout counts as a failure.
        return OutputArrived(out, err) ? kExitOk : kExitFailed;
    }
    for (const auto& command : Commands()) {
        // Names must match exactly, and the first entry that matches runs.
        if (command.name != args[0])
            continue;
        // Whatever the command reports, output that did not arrive is a failure of its own.
        const int exitCode = command.run(Args(args.begin() + 1, args.end()), out, err);
        if (!OutputArrived(out, err))
            return exitCode == kExitOk ? kExitFailed : exitCode;
        return exitCode;
    }
    return BadUsage(err, "没有命令 '" + args[0] + "'；用法见 --help");
}

} // namespace qinglan::tool
