#pragma once

#include "model/CivilTime.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan::tool {

// Exit codes of qinglan-tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;   // the command ran and failed, or refused an input file
inline constexpr int kExitBadUsage = 2; // bad arguments: one line on stderr

using Args = std::vector<std::string>;
using CommandFunction = int (*)(const Args& args, std::ostream& out, std::ostream& err);

struct Command
{
    std::string_view name;
    std::string_view usage; // arguments after the name
    std::string_view summary;
    CommandFunction run;
};

// Every command, in the order of the help text.
const std::vector<Command>& Commands();

// Runs qinglan-tool with its arguments (without the program name).
int RunTool(const Args& args, std::ostream& out, std::ostream& err);

// Writes "qinglan-tool: " + message on one line and returns kExitBadUsage. What a player reads
// is Chinese; option names, placeholders (FILE, yyyy-MM-dd) and what was typed stay as they are.
int BadUsage(std::ostream& err, std::string_view message);
// The common bad arguments, in one wording for every command: an option the command does not
// take, an option without its value, a value that does not read as `wanted`.
int UnknownOption(std::ostream& err, std::string_view command, std::string_view option);
int MissingValue(std::ostream& err, std::string_view option);
int BadValue(std::ostream& err, std::string_view option, std::string_view wanted, std::string_view value);

// The options of the commands that take a range of days: --from and --to (yyyy-MM-dd, each
// optional here) and --data-dir.
struct DayRangeOptions
{
    std::optional<Date> from;
    std::optional<Date> to;
    std::string dataDir;
};
// Reads them; on anything else, a missing value or a day that does not read, writes the one line
// BadUsage writes (naming the command) and gives nothing.
std::optional<DayRangeOptions> ReadDayRangeOptions(const Args& args, std::string_view command, std::ostream& err);

// An input file the command was given and could not take (missing, a folder, unreadable, over its
// limit): the reason on one line of stderr and kExitFailed, whatever the command. The arguments
// were right; the file was not.
int RefusedInput(std::ostream& err, std::string_view reason);

int RunClassify(const Args& args, std::ostream& out, std::ostream& err);
int RunSchedule(const Args& args, std::ostream& out, std::ostream& err);
int RunNextPeriod(const Args& args, std::ostream& out, std::ostream& err);
int RunBuildFiveStarDb(const Args& args, std::ostream& out, std::ostream& err);
int RunConvert(const Args& args, std::ostream& out, std::ostream& err);
int RunSchemeTest(const Args& args, std::ostream& out, std::ostream& err);
int RunIntersect(const Args& args, std::ostream& out, std::ostream& err);
int RunVerify(const Args& args, std::ostream& out, std::ostream& err);
int RunMake(const Args& args, std::ostream& out, std::ostream& err);
int RunImportHistory(const Args& args, std::ostream& out, std::ostream& err);
int RunExportHistory(const Args& args, std::ostream& out, std::ostream& err);
int RunDownload(const Args& args, std::ostream& out, std::ostream& err);
int RunBacktestCommand(const Args& args, std::ostream& out, std::ostream& err);
int RunTrend(const Args& args, std::ostream& out, std::ostream& err);
int RunPlanTable(const Args& args, std::ostream& out, std::ostream& err);

} // namespace qinglan::tool
