/*
 * Runs the import-history and export-history tool commands. An import reads the draw file up to
 * kMaxHistoryFileBytes and parses it, then refuses a file with nothing to import, or one with bad
 * lines unless --skip-bad or --check is given. With --check it only counts what would change,
 * against Config.db if one exists. Otherwise it takes the write hold, refuses while the program
 * runs, and writes into Config.db, keeping or replacing conflicting draws. An export checks the
 * day range and streams the stored draws from a cursor to out, piece by piece.
 */
#include "ConfigDb.h"
#include "ToolCommands.h"
#include "ToolFiles.h"
#include "draws/HistoryImport.h"
#include "model/CivilTime.h"
#include "text/BoundedFile.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <ostream>
#include <unistd.h>

namespace qinglan::tool {

namespace fs = std::filesystem;

namespace {

// Tests kill the import inside its transaction: with this set, the import stops half-way through
// its writes, says so on stderr and waits to be killed.
constexpr const char* kStallForTests = "QINGLAN_TEST_IMPORT_STALL";

} // namespace

int RunImportHistory(const Args& args, std::ostream& out, std::ostream& err)
{
    std::optional<std::string> file;
    bool check = false;
    bool skipBad = false;
    bool replace = false;
    std::string dataDirOption;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--check") {
            check = true;
        } else if (arg == "--skip-bad") {
            skipBad = true;
        } else if (arg == "--replace") {
            replace = true;
        } else if (arg == "--data-dir") {
            if (i + 1 >= args.size())
                return MissingValue(err, arg);
            dataDirOption = args[++i];
        } else if (arg.starts_with("--") || file) {
            return UnknownOption(err, "import-history", arg);
        } else {
            file = arg;
        }
    }
    if (!file)
        return BadUsage(err, "import-history 缺少 FILE（奖号文件）");

    auto bytes = ReadFileBounded(*file, kMaxHistoryFileBytes);
    if (!bytes)
        return RefusedInput(err, bytes.error().message);
    auto read = ReadHistoryFile(std::move(bytes).value(), ToolNow());
    if (!read) {
        err << ImportUnreadableText(*file, read.error().message) << '\n';
        return kExitFailed;
    }
    const HistoryFile& history = *read;
    if (const auto nothing = NothingToImportText(history, *file)) {
        err << *nothing << '\n';
        return kExitFailed;
    }
    if (history.hasBadLines() && !skipBad && !check) {
        err << history.badLinesText() << "文件 " << *file << " 有 " << history.badLineCount
            << " 行有误，未写入任何奖号；加 --skip-bad 跳过这些行再导入。\n";
        return kExitFailed;
    }

    const std::string dataDir = ResolveToolDataDir(dataDirOption);
    const fs::path database = fs::path(dataDir) / "Config.db";
    try {
        if (check) {
            std::error_code error;
            ImportTally tally;
            StoredRange range;
            // With no database file, every parsed draw counts as new and the stored range keeps
            // its default, so a first import can be checked before any store exists.
            if (fs::is_regular_file(database, error)) {
                StoreReading store(dataDir, database.string());
                tally = *store.db().importDraws(history.draws, ConfigDb::ImportMode::Check);
                range = store.db().storedRange();
            } else {
                tally.added = history.draws.size();
            }
            out << ImportSummaryText(history, tally, range, true) << '\n';
            // For example, --check on a file with 2 bad lines and no --skip-bad prints the summary
            // but still exits with kExitFailed.
            return history.hasBadLines() && !skipBad ? kExitFailed : kExitOk;
        }

        std::error_code error;
        // The error_code form keeps a folder that cannot be made from throwing at this point.
        fs::create_directories(dataDir, error);
        // Held before the program's lock is looked at: a program starting meanwhile sees the hold.
        const auto writing = HoldForWriting(dataDir, err);
        if (!writing)
            return kExitFailed;
        if (const auto refusal = RefuseWriteWhileRunning(dataDir)) {
            err << *refusal << "也可以在青岚的“下载历史开奖号”窗口中用“导入奖号…”导入。\n";
            return kExitFailed;
        }
        ConfigDb db(database.string());
        const bool stall = std::getenv(kStallForTests) != nullptr;
        // --replace chooses ReplaceConflicts, otherwise KeepConflicts. The progress callback
        // always returns true unless the test stall is set, and then it never returns.
        const auto tally = db.importDraws(history.draws,
                                          replace ? ConfigDb::ImportMode::ReplaceConflicts
                                                  : ConfigDb::ImportMode::KeepConflicts,
                                          [stall](std::size_t done, std::size_t total) {
                                              // With 10 draws the stall fires at done = 5. The
                                              // done > 0 test stops it firing at done = 0 on an
                                              // empty batch, where 0 * 2 >= 0 would already hold.
                                              if (stall && done * 2 >= total && done > 0) {
                                                  std::cerr << "import stalled" << std::endl;
                                                  for (;;)
                                                      ::pause();
                                              }
                                              return true;
                                          });
        out << ImportSummaryText(history, *tally, db.storedRange(), false) << '\n';
        return kExitOk;
    } catch (const std::exception& e) {
        err << ImportAbortedText(*file, e.what()) << '\n';
        return kExitFailed;
    }
}

// Missing --from or --to is passed on as an empty string, which leaves that end of the range open.
int RunExportHistory(const Args& args, std::ostream& out, std::ostream& err)
{
    const auto options = ReadDayRangeOptions(args, "export-history", err);
    if (!options)
        return kExitBadUsage;
    const std::string from = options->from ? FormatDate(*options->from) : std::string();
    const std::string to = options->to ? FormatDate(*options->to) : std::string();
    const std::string& dataDirOption = options->dataDir;
    // The check applies only when both ends are given. The dates are compared as the text
    // FormatDate writes.
    if (!from.empty() && !to.empty() && from > to)
        return BadUsage(err, "--from " + from + " 晚于 --to " + to + "：起始日期不能在结束日期之后");
    // Written as the store hands the draws over, never the whole history at once.
    const auto written = ReadStore(ResolveToolDataDir(dataDirOption), [&](ConfigDb& db) {
        auto cursor = db.drawsBetweenCursor(from, to);
        // The writer gets the stream's state after each piece, so a failed write on out is
        // reported back to WriteHistoryExport.
        return WriteHistoryExport(cursor, [&out](std::string_view piece) {
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            return static_cast<bool>(out);
        });
    });
    if (!written) {
        err << written.error().message << '\n';
        return kExitFailed;
    }
    // A stream that fails after the last piece is written still makes the export fail.
    return out ? kExitOk : kExitFailed;
}

} // namespace qinglan::tool
