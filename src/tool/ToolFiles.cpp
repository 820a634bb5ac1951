/*
 * Finds the tool's data folder and the five-star database the way the desktop program does, and
 * reads stored history through ReadStore. It also takes or refuses holds on the folder for reading
 * and for writing. StoreReading takes its hold before it opens the database, so a store found at
 * rest cannot start being written while it is open. ToolNow gives the local wall-clock moment as
 * the program's LocalTime.
 */
#include "ToolFiles.h"

#include "DataFolderLock.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace qinglan::tool {

namespace fs = std::filesystem;

std::string ResolveToolDataDir(const std::string& optionValue)
{
    // Filesystem failures land in this error_code instead of throwing; fs::absolute with an error
    // code yields an empty path when it fails.
    std::error_code error;
    if (!optionValue.empty())
        return fs::absolute(optionValue, error).string();
    if (const char* fromEnvironment = std::getenv("QINGLAN_DATA_DIR"); fromEnvironment && *fromEnvironment)
        return fs::absolute(fromEnvironment, error).string();
    // /proc/self/exe exists only on Linux; when it cannot be read, the portable Data folder is
    // skipped.
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        const fs::path portable = executable.parent_path() / "Data";
        // The Data folder beside the executable is used only when it exists as a directory.
        if (fs::is_directory(portable, error))
            return portable.string();
    }
    // With neither XDG_DATA_HOME nor HOME set, home stays empty and the result is the relative
    // path qinglan.
    fs::path home;
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && *dataHome)
        home = dataHome;
    else if (const char* user = std::getenv("HOME"); user && *user)
        home = fs::path(user) / ".local" / "share";
    // Earlier versions kept the data one folder further down; until Qinglan has moved it up, that
    // is where it is. The tool only reads there: moving is the program's, which says so.
    const fs::path present = home / "qinglan";
    const fs::path earlier = present / "qinglan";
    // The earlier folder is chosen only when the present one lacks Config.db and the earlier one
    // has it.
    if (!fs::exists(present / "Config.db", error) && fs::exists(earlier / "Config.db", error))
        return earlier.string();
    return present.string();
}

std::string FindToolFiveStarDb(const std::string& dataDir)
{
    std::error_code error;
    // The data folder's data.db comes first; it is also what is returned when no candidate exists.
    std::vector<fs::path> candidates{fs::path(dataDir) / "data.db"};
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        candidates.push_back(executable.parent_path() / "Data" / "data.db");
        candidates.push_back(executable.parent_path().parent_path() / "share" / "qinglan" / "data.db");
    }
    for (const auto& candidate : candidates) {
        if (fs::exists(candidate, error))
            return candidate.lexically_normal().string();
    }
    return candidates.front().string();
}

Result<std::vector<DrawRecord>> ReadToolHistory(const std::string& dataDir, int count)
{
    // A missing Config.db, or an exception thrown while reading, comes back as an Error from
    // ReadStore.
    return ReadStore(dataDir, [count](ConfigDb& db) { return db.recentDraws(count); });
}


StoreReading::StoreReading(const std::string& dataDir, const std::string& database)
    // Held first: a store at rest stays so while it is read (no tool starts writing it), and is
    // then opened without touching the folder.
    : m_hold(StoreAtRest(dataDir, database) ? DataFolderHold::take(dataDir, DataFolderHold::Kind::Reading)
                                            : std::nullopt),
      m_db(database, ConfigDb::ReadOnly{})
{
}

std::optional<DataFolderHold> HoldForWriting(const std::string& dataDir, std::ostream& err)
{
    auto hold = DataFolderHold::take(dataDir, DataFolderHold::Kind::Writing);
    // The message is written here, so callers only need to return when nothing comes back.
    if (!hold)
        err << "qinglan-tool: " << kHistoryBeingWrittenText << "\n";
    return hold;
}

std::optional<std::string> RefuseWriteWhileRunning(const std::string& dataDir)
{
    // nullopt means the tool may write.
    if (!ProgramHoldsDataFolder(dataDir))
        return std::nullopt;
    return "青岚正在运行，正在使用数据文件夹 " + dataDir + "：请先退出青岚，再写入它的数据库。";
}

LocalTime ToolNow()
{
    const std::time_t clock = std::time(nullptr);
    std::tm local{};
    // localtime_r is the reentrant POSIX form. tm_year counts from 1900 and tm_mon from 0, hence
    // the +1900 and +1.
    localtime_r(&clock, &local);
    using namespace std::chrono;
    const Date day{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                   std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
    // Built from the broken-down local time, so the result is the wall clock, not UTC.
    return StartOf(day) + hours{local.tm_hour} + minutes{local.tm_min} + seconds{local.tm_sec};
}

} // namespace qinglan::tool
