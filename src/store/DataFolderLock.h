#pragma once

#include <optional>
#include <string>

namespace qinglan {

// The file in the data folder that the running program holds locked for as long as it runs; a
// second program refuses to start on the folder, and qinglan-tool only reads while it is held.
inline constexpr const char* kDataFolderLockName = "qinglan.lock";

// True while a running Qinglan holds the data folder `dir`. The program's lock is an flock() on
// the lock file, which belongs to the program's open file and so cannot be dropped by another
// descriptor of the same file being closed (as a POSIX record lock can). A lock file left behind
// by a program that has ended is not held.
bool ProgramHoldsDataFolder(const std::string& dir);

// qinglan-tool's hold on a data folder: an flock() on the folder itself, so that nothing is made
// in it and a read-only folder can be held too. A command that writes the folder's store holds it
// exclusively for as long as it writes; a command that reads the store unlocked (see
// StoreAtRest) holds it shared while it reads, so that no writer of the tool starts meanwhile.
class DataFolderHold
{
public:
    enum class Kind { Reading, Writing };

    // Waits a little for a hold of the other kind to end; empty when it does not end by then. A
    // folder that cannot be opened is held by nobody: the hold holds nothing.
    static std::optional<DataFolderHold> take(const std::string& dir, Kind kind);

    DataFolderHold(DataFolderHold&& other) noexcept;
    DataFolderHold& operator=(DataFolderHold&& other) noexcept;
    DataFolderHold(const DataFolderHold&) = delete;
    DataFolderHold& operator=(const DataFolderHold&) = delete;
    ~DataFolderHold();

private:
    explicit DataFolderHold(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

// True while another process writes the data folder's store under a DataFolderHold::Writing.
bool ToolWritesDataFolder(const std::string& dir);

// "另一个程序正在写入开奖历史，请稍后再试。"
inline constexpr const char* kHistoryBeingWrittenText = "另一个程序正在写入开奖历史，请稍后再试。";

// True when the store `database` of the data folder `dir` can be read without touching the folder
// at all (SQLite's immutable form: no lock, no -wal or -shm made): no program holds the folder, no
// tool writes it, and no write-ahead log holds anything, as a cleanly closed store leaves it. The
// caller holds a DataFolderHold::Reading while it reads.
bool StoreAtRest(const std::string& dir, const std::string& database);

} // namespace qinglan
