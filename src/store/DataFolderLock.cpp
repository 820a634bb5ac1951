#include "DataFolderLock.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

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

} // namespace qinglan
