/*
 * Runs the presence channel on one background thread that polls a wake eventfd, the listening
 * socket and every client socket. start binds a non-blocking listener and launches run. stop
 * writes to the eventfd so run returns, joins the thread, then closes every socket. The connection
 * map is also read by pushNotice, onlineUsers and connectionCount from other threads, so each
 * access holds m_mutex. Each pass of run accepts, reads, drops idle clients and sends a due
 * periodic notice.
 */
#include "PresenceServer.h"

#include "Gb2312.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qinglan::planserver {
namespace {

// Matched byte for byte, spelling included, against the decoded text.
constexpr std::string_view kAnnounce = "RequestConnent|||";
constexpr std::string_view kPoll = "Poll|||";
constexpr std::string_view kNotice = "TongZhi|||";

} // namespace

PresenceServer::PresenceServer(Options options) : m_options(std::move(options)) {}

PresenceServer::~PresenceServer()
{
    stop();
}

Result<ListenAddress> PresenceServer::start(const ListenAddress& where)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(where.port));
    if (inet_pton(AF_INET, where.host.c_str(), &address.sin_addr) != 1)
        return Error{"not an IPv4 address: " + where.host};

    m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int yes = 1;
    setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (m_listenFd < 0 || bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listenFd, 16) != 0) {
        // The errno text is taken before close can overwrite errno.
        const std::string reason = std::strerror(errno);
        if (m_listenFd >= 0)
            close(m_listenFd);
        m_listenFd = -1;
        return Error{"cannot listen on " + where.text() + ": " + reason};
    }
    socklen_t length = sizeof address;
    // Reads back the port the kernel picked when port 0 was asked for.
    getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Reset so a restarted server accepts at once.
    m_acceptBackOff = std::chrono::milliseconds(0);
    m_acceptPausedUntil = {};
    m_thread = std::thread([this] { run(); });
    return ListenAddress{where.host, ntohs(address.sin_port)};
}

void PresenceServer::stop()
{
    if (!m_thread.joinable())
        return;
    // Makes watched[0] readable; run sees it on its next poll and returns.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(m_wakeFd, &one, sizeof one);
    m_thread.join();
    // Sockets close only after the join, so the server thread no longer uses them.
    std::lock_guard lock(m_mutex);
    for (const auto& [fd, connection] : m_connections)
        close(fd);
    m_connections.clear();
    close(m_listenFd);
    close(m_wakeFd);
    m_listenFd = m_wakeFd = -1;
}

void PresenceServer::run()
{
    auto nextNotice = Clock::now() + m_options.noticeEvery;
    // A periodic push needs both a notice and a positive interval; otherwise the notice can only
    // go out as a greeting.
    const bool periodic = !m_options.notice.empty() && m_options.noticeEvery.count() > 0;
    while (true) {
        // A paused listening socket is left out (a negative descriptor is ignored by poll).
        const bool accepting = Clock::now() >= m_acceptPausedUntil;
        // Slot 0 is the wake descriptor and slot 1 the listener; the client loop below starts at
        // index 2 on this layout.
        std::vector<pollfd> watched{{m_wakeFd, POLLIN, 0}, {accepting ? m_listenFd : -1, POLLIN, 0}};
        {
            std::lock_guard lock(m_mutex);
            for (const auto& [fd, connection] : m_connections)
                watched.push_back({fd, POLLIN, 0});
        }
        // On EINTR the revents stay zero from initialisation, so the pass only runs the idle and
        // notice checks.
        if (poll(watched.data(), watched.size(), pollTimeoutMs(nextNotice, periodic)) < 0 && errno != EINTR)
            return;
        // Once stop has asked, pending client data is no longer read.
        if (watched[0].revents & POLLIN)
            return;
        if (watched[1].revents & POLLIN)
            acceptClients();
        // POLLHUP and POLLERR also go to readFrom, whose recv then reports the close or error.
        for (std::size_t i = 2; i < watched.size(); ++i) {
            if (watched[i].revents & (POLLIN | POLLHUP | POLLERR))
                readFrom(watched[i].fd);
        }
        dropIdleClients();
        if (periodic && Clock::now() >= nextNotice) {
            pushNotice(m_options.notice);
            nextNotice = Clock::now() + m_options.noticeEvery;
        }
    }
}

int PresenceServer::pollTimeoutMs(Clock::time_point nextNotice, bool periodic) const
{
    // Wake for whichever comes first: the next periodic notice, the end of an accept pause, or
    // the moment the quietest client reaches the idle limit.
    std::optional<Clock::time_point> wake;
    const auto earliest = [&wake](Clock::time_point at) {
        if (!wake || at < *wake)
            wake = at;
    };
    if (periodic)
        earliest(nextNotice);
    const auto now = Clock::now();
    if (now < m_acceptPausedUntil)
        earliest(m_acceptPausedUntil);
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [fd, connection] : m_connections)
            earliest(connection.lastSeen + m_options.idleLimit);
    }
    // -1 makes poll wait with no timeout: no clients, no pause and no periodic notice.
    if (!wake)
        return -1;
    // Rounded up so poll does not wake just before the deadline: 2.3 ms left gives 3. A past
    // deadline gives 0, and waits are capped at 60 s.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*wake - now).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

void PresenceServer::acceptClients()
{
    constexpr std::chrono::milliseconds kFirstPause{10};
    constexpr std::chrono::milliseconds kLongestPause{1000};
    // The listener is non-blocking, so one readable event drains the whole backlog until EAGAIN.
    while (true) {
        const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // Out of descriptors or memory: the pending connection stays queued, and accepting
            // again at once would fail the same way.
            ++m_failedAccepts;
            // Successive pauses run 10, 20, 40 … ms up to 1000 ms; a successful accept resets the
            // sequence.
            m_acceptBackOff =
                m_acceptBackOff.count() == 0 ? kFirstPause : std::min(m_acceptBackOff * 2, kLongestPause);
            m_acceptPausedUntil = Clock::now() + m_acceptBackOff;
            return;
        }
        m_acceptBackOff = std::chrono::milliseconds(0);
        std::lock_guard lock(m_mutex);
        // Over the limit, the connection is accepted and closed at once, so it leaves the backlog
        // instead of staying queued.
        if (m_connections.size() >= m_options.maxConnections) {
            close(fd);
            continue;
        }
        // The new entry has no user and is not greeted; idle time counts from acceptance.
        m_connections[fd].lastSeen = Clock::now();
    }
}

void PresenceServer::dropIdleClients()
{
    const auto now = Clock::now();
    std::lock_guard lock(m_mutex);
    for (auto at = m_connections.begin(); at != m_connections.end();) {
        // A client that never sends is dropped idleLimit after it was accepted.
        if (now - at->second.lastSeen >= m_options.idleLimit) {
            close(at->first);
            at = m_connections.erase(at);
        } else {
            ++at;
        }
    }
}

void PresenceServer::readFrom(int fd)
{
    char buffer[4096];
    const ssize_t count = recv(fd, buffer, sizeof buffer, 0);
    // 0 is an orderly close; EAGAIN, EWOULDBLOCK and EINTR leave the connection for the next poll.
    if (count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        closeConnection(fd);
        return;
    }
    if (count > 0) {
        std::lock_guard lock(m_mutex);
        if (const auto found = m_connections.find(fd); found != m_connections.end())
            found->second.lastSeen = Clock::now();
    }
    if (count > 0)
        handleMessages(fd, DecodeGb2312(std::string_view(buffer, static_cast<std::size_t>(count))));
}

void PresenceServer::handleMessages(int fd, std::string_view text)
{
    // A read normally holds one message, but two polls that met in the network arrive as one
    // text: each kind marker starts a message, and a name runs up to the next marker.
    const auto nextMarker = [&](std::size_t from) {
        // npos when neither marker remains, which ends the loop.
        return std::min(text.find(kAnnounce, from), text.find(kPoll, from));
    };
    bool greet = false;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_connections.find(fd);
        if (found == m_connections.end())
            return;
        Connection& connection = found->second;
        // Text before the first marker is ignored; "Poll|||aPoll|||b" sets the user to "a" and
        // then "b".
        for (std::size_t at = nextMarker(0); at != std::string_view::npos;) {
            const bool announce = text.compare(at, kAnnounce.size(), kAnnounce) == 0;
            const std::size_t nameStart = at + (announce ? kAnnounce.size() : kPoll.size());
            const std::size_t next = nextMarker(nameStart);
            const std::string_view name =
                text.substr(nameStart, next == std::string_view::npos ? text.npos : next - nameStart);
            // An empty name keeps the name already known.
            if (!name.empty())
                connection.user = std::string(name);
            // Greets only in once-per-client mode with a notice set; greeted keeps a repeated
            // announce from greeting again.
            if (announce && !connection.greeted && m_options.noticeEvery.count() == 0 &&
                !m_options.notice.empty()) {
                connection.greeted = true;
                greet = true;
            }
            at = next;
        }
    }
    // Sent after the lock is released, because sendTo takes the same non-recursive mutex.
    if (greet)
        sendTo(fd, EncodeGb2312(std::string(kNotice) + m_options.notice));
}

void PresenceServer::closeConnection(int fd)
{
    std::lock_guard lock(m_mutex);
    if (m_connections.erase(fd) > 0)
        close(fd);
}

void PresenceServer::sendTo(int fd, const std::string& bytes)
{
    // Notices are short; a client that cannot take them at once misses this one.
    std::lock_guard lock(m_mutex);
    if (m_connections.count(fd) > 0)
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

int PresenceServer::pushNotice(std::string_view utf8Text)
{
    const std::string bytes = EncodeGb2312(std::string(kNotice) + std::string(utf8Text));
    std::lock_guard lock(m_mutex);
    int sent = 0;
    for (const auto& [fd, connection] : m_connections) {
        // Only complete sends count; a short or failed send counts the client as not reached.
        if (send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size()))
            ++sent;
    }
    return sent;
}

std::vector<std::string> PresenceServer::onlineUsers() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> users;
    for (const auto& [fd, connection] : m_connections) {
        if (!connection.user.empty())
            users.push_back(connection.user);
    }
    // Sorted by name; an account connected twice appears twice.
    std::sort(users.begin(), users.end());
    return users;
}

int PresenceServer::failedAccepts() const
{
    return m_failedAccepts.load();
}

int PresenceServer::connectionCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_connections.size());
}

} // namespace qinglan::planserver
