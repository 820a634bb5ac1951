#include "BoundedFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

private:
    int m_fd;
};

} // namespace

std::string ByteSizeText(std::size_t bytes)
{
    constexpr std::size_t kKilo = 1024;
    if (bytes >= kKilo * kKilo && bytes % (kKilo * kKilo) == 0)
        return std::to_string(bytes / (kKilo * kKilo)) + " MB";
    if (bytes >= kKilo && bytes % kKilo == 0)
        return std::to_string(bytes / kKilo) + " KB";
    return std::to_string(bytes) + " 字节";
}

Result<std::string> ReadFileBounded(const std::string& path, std::size_t limitBytes)
{
    // Opening a FIFO waits for a writer that may never come: the file is opened without waiting,
    // then read as usual, so that a FIFO nobody writes reads as empty at once.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        return Unreadable(path, errno);
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return Unreadable(path, errno);
    struct stat status{};
    if (::fstat(file.get(), &status) != 0)
        return Unreadable(path, errno);
    if (S_ISDIR(status.st_mode))
        return Unreadable(path, EISDIR);
    const auto tooLarge = [&] {
        return Error{"文件 " + path + " 大于 " + ByteSizeText(limitBytes) + "，已停止读取。"};
    };
    // A regular file says its size up front; anything else is found out while reading.
    if (S_ISREG(status.st_mode) && static_cast<std::size_t>(status.st_size) > limitBytes)
        return tooLarge();

    std::string bytes;
    // Its size read up front, a regular file is read into one buffer instead of one that doubles
    // (and holds the old and the new copy at once) as it fills.
    if (S_ISREG(status.st_mode))
        bytes.reserve(static_cast<std::size_t>(status.st_size));
    char chunk[kChunkBytes];
    for (;;) {
        const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Unreadable(path, errno);
        }
        if (got == 0)
            return bytes;
        if (bytes.size() + static_cast<std::size_t>(got) > limitBytes)
            return tooLarge();
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
}

} // namespace qinglan
