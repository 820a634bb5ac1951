#include "PresenceServer.h"

#include "Gb2312.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qinglan::planserver {
namespace {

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
        const std::string reason = std::strerror(errno);
        if (m_listenFd >= 0)
            close(m_listenFd);
        m_listenFd = -1;
        return Error{"cannot listen on " + where.text() + ": " + reason};
    }
    socklen_t length = sizeof address;
    getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_thread = std::thread([this] { run(); });
    return ListenAddress{where.host, ntohs(address.sin_port)};
}

void PresenceServer::stop()
{
    if (!m_thread.joinable())
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(m_wakeFd, &one, sizeof one);
    m_thread.join();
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
    auto nextNotice = std::chrono::steady_clock::now() + m_options.noticeEvery;
    while (true) {
        std::vector<pollfd> watched{{m_wakeFd, POLLIN, 0}, {m_listenFd, POLLIN, 0}};
        {
            std::lock_guard lock(m_mutex);
            for (const auto& [fd, connection] : m_connections)
                watched.push_back({fd, POLLIN, 0});
        }
        int timeoutMs = -1;
        const bool periodic = !m_options.notice.empty() && m_options.noticeEvery.count() > 0;
        if (periodic) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                nextNotice - std::chrono::steady_clock::now());
            timeoutMs = static_cast<int>(std::max<long long>(0, left.count()));
        }
        if (poll(watched.data(), watched.size(), timeoutMs) < 0 && errno != EINTR)
            return;
        if (watched[0].revents & POLLIN)
            return;
        if (watched[1].revents & POLLIN)
            acceptClients();
        for (std::size_t i = 2; i < watched.size(); ++i) {
            if (watched[i].revents & (POLLIN | POLLHUP | POLLERR))
                readFrom(watched[i].fd);
        }
        if (periodic && std::chrono::steady_clock::now() >= nextNotice) {
            pushNotice(m_options.notice);
            nextNotice = std::chrono::steady_clock::now() + m_options.noticeEvery;
        }
    }
}

void PresenceServer::acceptClients()
{
    while (true) {
        const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        std::lock_guard lock(m_mutex);
        m_connections[fd].lastSeen = std::chrono::steady_clock::now();
    }
}

void PresenceServer::readFrom(int fd)
{
    char buffer[4096];
    const ssize_t count = recv(fd, buffer, sizeof buffer, 0);
    if (count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        closeConnection(fd);
        return;
    }
    if (count > 0)
        handleMessages(fd, DecodeGb2312(std::string_view(buffer, static_cast<std::size_t>(count))));
}

void PresenceServer::handleMessages(int fd, std::string_view text)
{
    // A read normally holds one message, but two polls that met in the network arrive as one
    // text: each kind marker starts a message, and a name runs up to the next marker.
    const auto nextMarker = [&](std::size_t from) {
        return std::min(text.find(kAnnounce, from), text.find(kPoll, from));
    };
    bool greet = false;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_connections.find(fd);
        if (found == m_connections.end())
            return;
        Connection& connection = found->second;
        for (std::size_t at = nextMarker(0); at != std::string_view::npos;) {
            const bool announce = text.compare(at, kAnnounce.size(), kAnnounce) == 0;
            const std::size_t nameStart = at + (announce ? kAnnounce.size() : kPoll.size());
            const std::size_t next = nextMarker(nameStart);
            const std::string_view name =
                text.substr(nameStart, next == std::string_view::npos ? text.npos : next - nameStart);
            if (!name.empty())
                connection.user = std::string(name);
            connection.lastSeen = std::chrono::steady_clock::now();
            if (announce && !connection.greeted && m_options.noticeEvery.count() == 0 &&
                !m_options.notice.empty()) {
                connection.greeted = true;
                greet = true;
            }
            at = next;
        }
    }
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
    std::sort(users.begin(), users.end());
    return users;
}

int PresenceServer::connectionCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_connections.size());
}

} // namespace qinglan::planserver
