#pragma once

#include "DrawCursor.h"
#include "model/CivilTime.h"
#include "model/Result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan {

// Draw lists that players keep and other programs export, read into the draw history: one draw a
// line, the period and the number wherever they stand on it (spreadsheet exports with quoted
// fields, row numbers, dates and times among them), lines in any order, UTF-8 (with or without a
// BOM) or GB18030; or the JSON replies of results services, {"data":[{"expect":…,"opencode":…}]}
// or a bare array of such objects.

// The largest file an import reads.
inline constexpr std::size_t kMaxHistoryFileBytes = 64 * 1024 * 1024;
// Bad lines named one by one; the rest are counted.
inline constexpr std::size_t kBadLinesNamed = 20;

inline constexpr std::string_view kExportHeader = "period,draw";

// One draw of a file, compact so that a 64 MB file stays small in memory.
struct ImportedDraw
{
    std::uint32_t code = 0;   // the period yyMMddNNN as a number
    std::uint32_t number = 0; // the draw, 0-99999

    std::string period() const;     // yyMMddNNN, as the history stores it
    std::string longPeriod() const; // yyyyMMdd-NNN, as files and messages show it
    std::string numberText() const; // five digits
    std::string dateText() const;   // yyyy-MM-dd
    int serial() const { return static_cast<int>(code % 1000); }
};

// The part of a bad line shown beside its number, in characters.
inline constexpr std::size_t kBadLineTextShown = 60;

struct BadLine
{
    std::size_t line = 0; // from 1; in a JSON file, the record's number
    std::string reason;
    std::string content; // the line as it stands, cut to kBadLineTextShown characters
    bool record = false; // a record of a JSON file, not a line
    // "第 17 行：开奖号不是五位数字，原文：20190417-017,2306"
    std::string text() const;
};

struct HistoryFile
{
    std::vector<ImportedDraw> draws;    // in period order, each period once
    std::size_t duplicateLines = 0;     // lines repeating a draw read before
    std::vector<BadLine> firstBadLines; // the first kBadLinesNamed, by line
    std::size_t badLineCount = 0;
    // Some line held what looks like a period, good or bad: a file without one holds no draw list.
    bool anyPeriod = false;
    bool hasBadLines() const { return badLineCount > 0; }
    // The named bad lines, one a line, and how many more there are.
    std::string badLinesText() const;
};

// Called now and then with the bytes handled and the total; false stops the reading.
using ImportProgress = std::function<bool(std::size_t done, std::size_t total)>;

// Reads the whole file's bytes. Fails only when the text is neither UTF-8 nor GB18030, when a JSON
// file does not parse, or when the progress function stops it; every line that does not read is a
// bad line, and so is a period not drawn yet by `now` (the program's clock): a list cannot hold
// the result of a draw still to come.
Result<HistoryFile> ReadHistoryFile(std::string_view bytes, LocalTime now,
                                    const ImportProgress& progress = {});
// The same, taking the bytes over: they are let go once the lines are read, before the draws are
// put in order, so that the text and the sorting do not take memory at the same time.
Result<HistoryFile> ReadHistoryFile(std::string&& bytes, LocalTime now, const ImportProgress& progress = {});

// Why a file read without error gives nothing to import: no draw list in it at all
// ("文件中没有找到开奖号：<file>"), or every line bad (the first of them named). Nothing when it
// has draws to import.
std::optional<std::string> NothingToImportText(const HistoryFile& file, std::string_view fileName);

// A stored draw that a file gives with another number.
struct ImportConflict
{
    std::string period; // yyyyMMdd-NNN
    std::string stored;
    std::string inFile;
};

// What an import did (or, when checking, would do) to the stored history.
struct ImportTally
{
    std::size_t added = 0;
    std::size_t alreadyThere = 0;
    std::size_t replaced = 0;
    std::vector<ImportConflict> conflicts; // the conflicts kept as stored
};

// The stored history after the import: its oldest and newest periods and their count.
struct StoredRange
{
    std::string oldest; // yyMMddNNN; empty when nothing is stored
    std::string newest;
    std::size_t count = 0;
};

// The summary both the window and qinglan-tool show: read, new, already there, replaced,
// conflicts kept, bad lines skipped, the range now stored, then the conflicts (period, stored,
// in the file), the first kBadLinesNamed of them.
std::string ImportSummaryText(const HistoryFile& file, const ImportTally& tally, const StoredRange& range,
                              bool checkOnly);

// The import of `file` stopped before it wrote anything (a kill, a full disk, a cancel): the
// history is as it was.
std::string ImportAbortedText(std::string_view file, std::string_view reason);
// The file's text could not be read as a draw list (not UTF-8 or GB18030).
std::string ImportUnreadableText(std::string_view file, std::string_view reason);

// yyMMddNNN -> yyyyMMdd-NNN; other texts unchanged.
std::string LongPeriodText(std::string_view period);

// The export: a header, then "yyyyMMdd-NNN,ddddd" lines, oldest first. `draws` are stored rows
// (period yyMMddNNN, number) in any order; a period stored without a five-digit number is left
// out.
struct ExportRow
{
    std::string period;
    std::string number;
    bool operator==(const ExportRow&) const = default;
};
std::string HistoryExportText(std::vector<ExportRow> draws);

// The same export written a piece at a time from stored draws handed over in period order (the
// store's drawsBetweenCursor), so that no copy of the history is held: `write` takes each piece
// (some tens of kilobytes) and returns false when it could not write it; `keepGoing` is called
// with the draws read so far now and then and stops the export when it returns false. The lines
// written, or nothing when a write failed or the export was stopped.
std::optional<std::size_t> WriteHistoryExport(DrawCursor& byPeriod, const std::function<bool(std::string_view)>& write,
                                              const std::function<bool(std::size_t)>& keepGoing = {});

} // namespace qinglan
