/*
 * Runs the make command. The first argument picks the maker: 2x, 3x, 4x, 5x or zx. ParseMakeArgs
 * reads the options that follow it into a MakeArgs. The settings file is read up to
 * makers::kMaxSettingsFileBytes and parsed from JSON by the chosen maker's own reader. That maker
 * then runs, and Report prints its result on out and, with --explain, each kill on err.
 * --complement skips the maker run: for 2x to 5x it needs no settings, while zx may take its kinds
 * from --settings.
 */
#include "FiveStarDb.h"
#include "ToolCommands.h"
#include "makers/FourStarMaker.h"
#include "makers/GroupSelectMaker.h"
#include "ToolFiles.h"
#include "makers/MakerSettingsJson.h"
#include "makers/ThreeStarMaker.h"
#include "makers/TwoStarMaker.h"
#include "text/BoundedFile.h"

#include <ostream>

namespace qinglan::tool {

namespace {

Result<std::string> ReadSettingsFile(const std::string& path)
{
    return ReadFileBounded(path, makers::kMaxSettingsFileBytes);
}

// A failed outcome prints only its message. The kill lines go to err, so out holds nothing but the
// result.
int Report(const Result<makers::MakerOutcome>& outcome, bool explain, std::ostream& out, std::ostream& err)
{
    if (!outcome.ok()) {
        err << outcome.error().message << '\n';
        return kExitFailed;
    }
    out << outcome->result << '\n';
    if (explain) {
        for (const auto& kill : outcome->kills)
            err << kill.name << ": " << kill.killed << '\n';
    }
    return kExitOk;
}

// The options every maker takes. --data-dir is read by the five-star maker (data.db); the others
// take it too, as the help lists it for all, and need nothing from the folder.
struct MakeArgs
{
    std::string settingsPath;
    std::string dataDir;
    std::optional<std::string> complement;
    bool explain = false;
};

// Starts at index 1 because args[0] is the maker name. It returns an exit code to stop with, or
// nothing when every argument was read. A repeated option keeps its last value.
std::optional<int> ParseMakeArgs(const Args& args, MakeArgs& parsed, std::ostream& err)
{
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--explain") {
            parsed.explain = true;
        } else if (args[i] == "--settings" || args[i] == "--data-dir" || args[i] == "--complement") {
            if (i + 1 >= args.size())
                return MissingValue(err, args[i]);
            const std::string& value = args[++i];
            // Here i already points at the value, so args[i - 1] is the option that asked for it.
            if (args[i - 1] == "--settings")
                parsed.settingsPath = value;
            else if (args[i - 1] == "--data-dir")
                parsed.dataDir = value;
            else
                parsed.complement = value;
        } else {
            return BadUsage(err, "make 没有参数 '" + args[i] + "'");
        }
    }
    return std::nullopt;
}

// Reads a maker's settings from their JSON text and runs the maker on them.
template <class FromJson, class Make>
int MakeFromJson(const std::string& settingsPath, const std::string& text, FromJson fromJson, Make make, bool explain,
                 std::ostream& out, std::ostream& err)
{
    const auto settings = fromJson(text);
    if (!settings.ok()) {
        err << settingsPath << ": " << settings.error().message << '\n';
        return kExitFailed;
    }
    return Report(make(*settings), explain, out, err);
}

// make zx: the group-select maker. Its complement is taken against the chosen kinds, so
// --complement reads them from --settings when given (both kinds otherwise).
int RunMakeGroupSelect(const Args& args, std::ostream& out, std::ostream& err)
{
    MakeArgs parsed;
    if (const auto failed = ParseMakeArgs(args, parsed, err))
        return *failed;
    const auto& [settingsPath, dataDir, complement, explain] = parsed;
    // zx needs at least one of --settings or --complement; both may be given together.
    if (settingsPath.empty() && !complement)
        return BadUsage(err, "make zx 缺少 --settings FILE（做号设置文件）或 --complement TEXT（号码）");
    if (complement && explain)
        return BadUsage(err, "make 的 --explain 不能与 --complement 同用");
    // Left default-constructed when no --settings is given, so a complement then uses the default
    // groupThree and groupSix.
    makers::GroupSelectSettings settings;
    if (!settingsPath.empty()) {
        const auto text = ReadSettingsFile(settingsPath);
        if (!text.ok())
            return RefusedInput(err, text.error().message);
        auto loaded = makers::GroupSelectSettingsFromJson(*text);
        if (!loaded.ok()) {
            err << settingsPath << ": " << loaded.error().message << '\n';
            return kExitFailed;
        }
        settings = std::move(loaded).value();
    }
    if (complement) {
        const auto run = makers::GroupSelectComplement(settings.groupThree, settings.groupSix, *complement);
        if (run.notice) {
            err << run.notice->text << '\n';
            return kExitFailed;
        }
        out << *run.result << '\n';
        return kExitOk;
    }
    // A notice from the maker is a failure with its text on err; otherwise the outcome goes
    // through the same Report as the other makers.
    const auto run = makers::MakeGroupSelect(settings);
    if (run.notice) {
        err << run.notice->text << '\n';
        return kExitFailed;
    }
    return Report(*run.outcome, explain, out, err);
}

} // namespace

// The five-star maker reads its candidates from data.db in the data folder; a typed base needs none.
int MakeFiveStarFrom(const std::string& settingsPath, const std::string& text, const std::string& dataDirOption,
                     bool explain, std::ostream& out, std::ostream& err)
{
    const auto settings = makers::FiveStarSettingsFromJson(text);
    if (!settings.ok()) {
        err << settingsPath << ": " << settings.error().message << '\n';
        return kExitFailed;
    }
    std::optional<makers::FiveStarTable> table;
    // Only a base that is not typed needs data.db; a typed base passes a null table to
    // MakeFiveStar.
    if (!settings->typed) {
        const std::string path = FindToolFiveStarDb(ResolveToolDataDir(dataDirOption));
        try {
            // Only StoreError is caught here, reported with the path that was looked up.
            table = FiveStarDb(path).table();
        } catch (const StoreError& error) {
            err << path << ": " << error.what() << '\n';
            return kExitFailed;
        }
    }
    return Report(makers::MakeFiveStar(*settings, table ? &*table : nullptr), explain, out, err);
}

int RunMake(const Args& args, std::ostream& out, std::ostream& err)
{
    // zx is handled before the width test, since its first character is not a digit.
    if (!args.empty() && args[0] == "zx")
        return RunMakeGroupSelect(args, out, err);
    if (args.empty() || (args[0] != "2x" && args[0] != "3x" && args[0] != "4x" && args[0] != "5x"))
        return BadUsage(err, "make 要先写做号器：2x、3x、4x、5x 或 zx");
    // The maker name's digit gives the width; for example, "4x" gives 4.
    const int width = args[0][0] - '0';
    MakeArgs parsed;
    if (const auto failed = ParseMakeArgs(args, parsed, err))
        return *failed;
    const auto& [settingsPath, dataDir, complement, explain] = parsed;
    if (complement) {
        if (!settingsPath.empty() || explain)
            return BadUsage(err, "make 的 --complement 不能与 --settings 或 --explain 同用");
        out << makers::Complement(*complement, width) << '\n';
        return kExitOk;
    }
    if (settingsPath.empty())
        return BadUsage(err, "make 缺少 --settings FILE（做号设置文件）或 --complement TEXT（号码）");

    const auto text = ReadSettingsFile(settingsPath);
    if (!text.ok())
        return RefusedInput(err, text.error().message);
    if (width == 5)
        return MakeFiveStarFrom(settingsPath, *text, dataDir, explain, out, err);
    if (width == 2)
        return MakeFromJson(settingsPath, *text, makers::TwoStarSettingsFromJson, makers::MakeTwoStar, explain, out, err);
    if (width == 4)
        return MakeFromJson(settingsPath, *text, makers::FourStarSettingsFromJson, makers::MakeFourStar, explain, out,
                            err);
    // After the tests for 5, 2 and 4, the only name left is 3x.
    return MakeFromJson(settingsPath, *text, makers::ThreeStarSettingsFromJson, makers::MakeThreeStar, explain, out,
                        err);
}

} // namespace qinglan::tool
