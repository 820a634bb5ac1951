#pragma once

#include <array>
#include <iosfwd>
#include <streambuf>

namespace qinglan::tool {

// What qinglan-tool prints goes through this buffer straight to a file descriptor (stdout), so
// that a write that fails — a full disk, a closed pipe — is seen with its reason instead of being
// lost when the process exits.
class FdOutputBuffer : public std::streambuf
{
public:
    explicit FdOutputBuffer(int fd);
    ~FdOutputBuffer() override;
    FdOutputBuffer(const FdOutputBuffer&) = delete;
    FdOutputBuffer& operator=(const FdOutputBuffer&) = delete;

    // The errno of the first write that failed, 0 while none has.
    int error() const { return m_error; }

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;
    int sync() override;

private:
    bool writeAll(const char* data, std::size_t count);
    bool drain();

    int m_fd;
    int m_error = 0;
    std::array<char, 8192> m_buffer{};
};

// Flushes a command's output and tells whether everything it wrote arrived; when not, writes the
// reason on err. The errno comes from an FdOutputBuffer under `out`; another stream failing has
// no errno to name.
bool OutputArrived(std::ostream& out, std::ostream& err);

} // namespace qinglan::tool
