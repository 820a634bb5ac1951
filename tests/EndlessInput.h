#pragma once

// Inputs that never end, for code that must stop reading on its own, and the memory a piece of
// work takes at its peak.

#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// A named pipe whose writer never stops while the object lives. The writer holds the pipe open
// for reading too, so that opening it never blocks and a reader that stops early costs the
// writer nothing; it polls so that it ends as soon as the object goes, whatever the reader did.
class EndlessFifo
{
public:
    explicit EndlessFifo(const QTemporaryDir& dir, const QString& name = QStringLiteral("endless.fifo"))
        : m_path(dir.filePath(name).toStdString())
    {
        std::signal(SIGPIPE, SIG_IGN);
        if (::mkfifo(m_path.c_str(), 0600) != 0)
            qFatal("cannot make the FIFO %s", m_path.c_str());
        m_fd = ::open(m_path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0)
            qFatal("cannot open the FIFO %s", m_path.c_str());
        m_writer = std::thread([this] {
            const std::string chunk(64 * 1024, '7');
            while (!m_stop) {
                pollfd ready{m_fd, POLLOUT, 0};
                if (::poll(&ready, 1, 50) > 0 && ::write(m_fd, chunk.data(), chunk.size()) < 0 && errno != EAGAIN)
                    return;
            }
        });
    }
    ~EndlessFifo()
    {
        m_stop = true;
        m_writer.join();
        ::close(m_fd);
    }
    EndlessFifo(const EndlessFifo&) = delete;
    EndlessFifo& operator=(const EndlessFifo&) = delete;

    QString path() const { return QString::fromStdString(m_path); }

private:
    std::string m_path;
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_writer;
};

// Kilobytes of a "VmRSS:" or "VmHWM:" line of /proc/self/status; -1 when it cannot be read.
inline long ProcStatusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == key) {
            long kb = -1;
            status >> kb;
            return kb;
        }
    }
    return -1;
}

// Bytes the allocator holds for the program's live blocks, in every arena, small and mapped:
// what stays allocated, not what the process keeps from the system (freed memory the allocator
// does not give back is no leak). 0 where the allocator does not tell (the sanitizers' own).
inline long long HeapInUseBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

// The most memory a window may add for one input: 50 MB. Under the sanitizers every block is padded
// and freed blocks wait in a quarantine before they are reused, so the same work shows several
// times as much.
#ifdef QINGLAN_SANITIZED
inline constexpr long kWindowMemoryBudgetMb = 200;
#else
inline constexpr long kWindowMemoryBudgetMb = 50;
#endif

// The most memory the process gains at any moment while `work` runs, in megabytes: the peak
// resident size is reset first (/proc/self/clear_refs), so an earlier peak of the same process
// does not hide this one.
template <class Work>
long PeakGrowthMb(Work&& work)
{
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
    }
    const long before = ProcStatusKb("VmRSS:");
    const long peakBefore = ProcStatusKb("VmHWM:");
    work();
    const long peak = ProcStatusKb("VmHWM:");
    if (before < 0 || peak < 0)
        qFatal("no memory figures in /proc/self/status");
    // Should the reset not take, the peak cannot be told from an older one: measure from that.
    const long base = peakBefore > before + 1024 ? peakBefore : before;
    return (peak - base) / 1024;
}
