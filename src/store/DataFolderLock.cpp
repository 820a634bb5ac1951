#include "DataFolderLock.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <utility>

namespace qinglan {

bool ProgramHoldsDataFolder(const std::string& dir)
{
    const std::string path = (std::filesystem::path(dir) / kDataFolderLockName).string();
    // Non-blocking: a FIFO planted under the lock's name must not hang the caller.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        return false;
    bool held = false;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        held = errno == EWOULDBLOCK;
    else
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return held;
}

namespace {

// How long a hold waits for one of the other kind: a read is short, a write is refused after it.
constexpr auto kHoldWait = std::chrono::milliseconds(1500);

} // namespace

std::optional<DataFolderHold> DataFolderHold::take(const std::string& dir, Kind kind)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    if (fd < 0)
        return DataFolderHold(-1); // nothing to hold: the store's own opening says what is wrong
    const int operation = (kind == Kind::Writing ? LOCK_EX : LOCK_SH) | LOCK_NB;
    const auto until = std::chrono::steady_clock::now() + kHoldWait;
    while (::flock(fd, operation) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= until) {
            ::close(fd);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return DataFolderHold(fd);
}

DataFolderHold::DataFolderHold(DataFolderHold&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

DataFolderHold& DataFolderHold::operator=(DataFolderHold&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

DataFolderHold::~DataFolderHold()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ToolWritesDataFolder(const std::string& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    if (fd < 0)
        return false;
    bool held = false;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        held = errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

bool StoreAtRest(const std::string& dir, const std::string& database)
{
    if (ProgramHoldsDataFolder(dir) || ToolWritesDataFolder(dir))
        return false;
    struct stat log{};
    const std::string wal = database + "-wal";
    // A log with frames in it holds writes not yet in the database: SQLite must read it.
    return ::stat(wal.c_str(), &log) != 0 ? errno == ENOENT : S_ISREG(log.st_mode) && log.st_size == 0;
}

} // namespace qinglan
