#pragma once

#include "ConfigDb.h"
#include "DataFolderLock.h"
#include "model/CivilTime.h"
#include "model/Result.h"

#include <cstddef>
#include <exception>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace qinglan::tool {

// The most a command reads of a bet list or a plan text: far beyond any list of the game
// (every five-star number is 600 KB), and a bound for a file that never ends (/dev/zero, a pipe).
inline constexpr std::size_t kMaxListFileBytes = 16 * 1024 * 1024;

// The program's data folder as the desktop program finds it, first match wins: the given option
// value; the environment variable QINGLAN_DATA_DIR; a folder Data beside this executable; the
// user's data folder (~/.local/share/qinglan; XDG_DATA_HOME honoured), or the one earlier versions
// used below it (~/.local/share/qinglan/qinglan) while that still holds Config.db and the other
// holds none.
std::string ResolveToolDataDir(const std::string& optionValue);
// data.db as the program finds it: the data folder, then Data beside the tool, then the installed
// share folder (<prefix>/share/qinglan).
std::string FindToolFiveStarDb(const std::string& dataDir);

// The newest `count` draws of the data folder's history, newest first. The database is opened for
// reading only and its write-ahead log stays in place, whatever else has it open: the program may
// be running on the same folder and still writing to that log.
Result<std::vector<DrawRecord>> ReadToolHistory(const std::string& dataDir, int count);


// The data folder's store opened for reading. At rest (StoreAtRest) it is read without touching
// the folder: no lock, no -wal or -shm made, the folder's files and bytes as they were, a
// read-only folder readable; the folder is held for reading meanwhile, so that no tool starts
// writing it. Otherwise, with a program or a writer on it, it is opened read-only as SQLite
// shares it.
class StoreReading
{
public:
    StoreReading(const std::string& dataDir, const std::string& database);
    ConfigDb& db() { return m_db; }

private:
    std::optional<DataFolderHold> m_hold;
    ConfigDb m_db;
};

// What `read` takes from the data folder's store, opened read-only: it creates, changes and
// removes nothing there, the write-ahead log of a running program included; at rest, the folder
// is not touched at all.
template <class Read>
auto ReadStore(const std::string& dataDir, Read read) -> Result<decltype(read(std::declval<ConfigDb&>()))>
{
    const std::filesystem::path database = std::filesystem::path(dataDir) / "Config.db";
    std::error_code error;
    if (!std::filesystem::is_regular_file(database, error))
        return Error{"qinglan-tool: 没有开奖历史：" + database.string() + " 不存在"};
    try {
        StoreReading store(dataDir, database.string());
        return read(store.db());
    } catch (const std::exception& e) {
        return Error{"qinglan-tool: " + std::string(e.what())};
    }
}

// The data folder held for writing its store, or nothing after saying on err that another
// program is writing it.
std::optional<DataFolderHold> HoldForWriting(const std::string& dataDir, std::ostream& err);

// Why the tool must not change the data folder now, or nothing when it may: while Qinglan runs on
// the folder, only the program writes to its database.
std::optional<std::string> RefuseWriteWhileRunning(const std::string& dataDir);

// The moment by this machine's clock, as the program's clock tells it: what has been drawn by now.
LocalTime ToolNow();

} // namespace qinglan::tool
