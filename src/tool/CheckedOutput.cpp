/*
 * Sends a stream's output to a file descriptor through an 8192-byte buffer. Full buffers, flushes
 * and large writes all go through writeAll, which loops on write(2) and keeps the errno of the
 * first failure. OutputArrived flushes a command's stream and turns a failure into a message on
 * err.
 */
#include "CheckedOutput.h"
#include "text/WriteFailure.h"

#include <cerrno>
#include <cstring>
#include <ostream>

#include <unistd.h>

namespace qinglan::tool {

FdOutputBuffer::FdOutputBuffer(int fd) : m_fd(fd)
{
    // The whole array is the put area, so overflow is called only when all 8192 bytes are in use.
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
}

FdOutputBuffer::~FdOutputBuffer()
{
    drain();
}

bool FdOutputBuffer::writeAll(const char* data, std::size_t count)
{
    // Once a write has failed, later writes are refused, so m_error keeps the first errno.
    if (m_error != 0)
        return false;
    while (count > 0) {
        const ssize_t written = ::write(m_fd, data, count);
        if (written < 0) {
            // A write interrupted by a signal is retried. Partial writes advance data and loop
            // until every byte is out.
            if (errno == EINTR)
                continue;
            m_error = errno;
            return false;
        }
        // A write that returns 0 is recorded as EIO, so the loop cannot spin on it forever.
        if (written == 0) {
            m_error = EIO;
            return false;
        }
        data += written;
        count -= std::size_t(written);
    }
    return true;
}

bool FdOutputBuffer::drain()
{
    const bool ok = writeAll(pbase(), std::size_t(pptr() - pbase()));
    // The put area is reset even when the write failed, so the buffered bytes are dropped rather
    // than retried.
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    return ok;
}

FdOutputBuffer::int_type FdOutputBuffer::overflow(int_type ch)
{
    if (!drain())
        return traits_type::eof();
    // A flush passes eof, which only drains the buffer.
    if (traits_type::eq_int_type(ch, traits_type::eof()))
        return traits_type::not_eof(ch);
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
    return ch;
}

std::streamsize FdOutputBuffer::xsputn(const char* data, std::streamsize count)
{
    // Data that fits is copied into the buffer. Otherwise the buffered bytes are written first and
    // the new data after them directly, which keeps the order.
    if (count <= epptr() - pptr()) {
        std::memcpy(pptr(), data, std::size_t(count));
        pbump(int(count));
        return count;
    }
    // Returning 0 tells the stream nothing was written, which sets its badbit.
    if (!drain() || !writeAll(data, std::size_t(count)))
        return 0;
    return count;
}

int FdOutputBuffer::sync()
{
    return drain() ? 0 : -1;
}

bool OutputArrived(std::ostream& out, std::ostream& err)
{
    out.flush();
    if (out)
        return true;
    // An errno exists only when the stream's buffer is an FdOutputBuffer. With any other buffer, 0
    // is passed.
    const auto* buffer = dynamic_cast<const FdOutputBuffer*>(out.rdbuf());
    err << "qinglan-tool: " << WriteFailureText(buffer ? buffer->error() : 0) << '\n';
    return false;
}

} // namespace qinglan::tool
