#include "BoundedFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace qinglan {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

std::string ReasonOf(int error)
{
    switch (error) {
    case ENOENT: return "文件不存在";
    case EACCES:
    case EPERM: return "没有读取权限";
    case EISDIR: return "这是一个文件夹，不是文件";
    default: return std::string("读取失败（") + std::strerror(error) + "）";
    }
}

Error Unreadable(const std::string& path, int error)
{
    return Error{"无法读取文件 " + path + "：" + ReasonOf(error) + "。"};
}

// Closes the descriptor however the read ends.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

} // namespace

std::string NotRegularFileText(const std::string& path)
{
    return "不是普通文件：" + path;
}

bool IsOtherThanRegularFile(const std::string& path)
{
    // Looked at without opening: opening a FIFO may wait. A missing file is left to whoever opens it.
    struct stat status{};
    return ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

std::string ByteSizeText(std::size_t bytes)
{
    constexpr std::size_t kKilo = 1024;
    if (bytes >= kKilo * kKilo && bytes % (kKilo * kKilo) == 0)
        return std::to_string(bytes / (kKilo * kKilo)) + " MB";
    if (bytes >= kKilo && bytes % kKilo == 0)
        return std::to_string(bytes / kKilo) + " KB";
    return std::to_string(bytes) + " 字节";
}

namespace {

// Opens a regular file for reading without ever waiting, or says why not. Nothing is read.
Result<int> OpenRegular(const std::string& path, struct stat& status)
{
    // Opening a FIFO waits for a writer that may never come, so the file is opened without
    // waiting; then it is looked at before a byte is read. Only a regular file is read: a FIFO, a
    // device or a socket may keep its reader waiting forever, whatever is (or is not) on the
    // other side.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        // A socket cannot be opened at all (ENXIO): it is refused as what it is.
        if (error == ENXIO && ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode))
            return Error{NotRegularFileText(path)};
        return Unreadable(path, error);
    }
    Descriptor file(fd);
    if (::fstat(fd, &status) != 0)
        return Unreadable(path, errno);
    if (S_ISDIR(status.st_mode))
        return Unreadable(path, EISDIR);
    if (!S_ISREG(status.st_mode))
        return Error{NotRegularFileText(path)};
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return Unreadable(path, errno);
    return file.release();
}

// Reads until the end or until `most` bytes are held and one more is there; `over` then tells so.
Result<std::string> ReadUpTo(const std::string& path, int fd, std::size_t expected, std::size_t most, bool& over)
{
    std::string bytes;
    // Its size read up front, the file is read into one buffer instead of one that doubles (and
    // holds the old and the new copy at once) as it fills.
    bytes.reserve(std::min(expected, most));
    over = false;
    char chunk[kChunkBytes];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Unreadable(path, errno);
        }
        if (got == 0)
            return bytes;
        const std::size_t room = most - bytes.size();
        if (static_cast<std::size_t>(got) > room) {
            bytes.append(chunk, room);
            over = true;
            return bytes;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
}

} // namespace

Result<std::string> ReadFileBounded(const std::string& path, std::size_t limitBytes)
{
    struct stat status{};
    auto opened = OpenRegular(path, status);
    if (!opened)
        return opened.error();
    const Descriptor file(*opened);
    const auto tooLarge = [&] {
        return Error{"文件 " + path + " 大于 " + ByteSizeText(limitBytes) + "，已停止读取。"};
    };
    // The size said up front refuses a large file unread; a file that grows while it is read is
    // stopped at the limit all the same.
    if (static_cast<std::size_t>(status.st_size) > limitBytes)
        return tooLarge();
    bool over = false;
    auto bytes = ReadUpTo(path, file.get(), static_cast<std::size_t>(status.st_size), limitBytes, over);
    if (bytes && over)
        return tooLarge();
    return bytes;
}

Result<FileStart> ReadFileStart(const std::string& path, std::size_t mostBytes)
{
    struct stat status{};
    auto opened = OpenRegular(path, status);
    if (!opened)
        return opened.error();
    const Descriptor file(*opened);
    FileStart start;
    auto bytes = ReadUpTo(path, file.get(), static_cast<std::size_t>(status.st_size), mostBytes, start.longer);
    if (!bytes)
        return bytes.error();
    start.bytes = std::move(bytes).value();
    return start;
}

} // namespace qinglan
