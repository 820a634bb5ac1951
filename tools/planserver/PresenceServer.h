#pragma once

#include "HttpEndpoint.h"
#include "model/Result.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qinglan::planserver {

// The presence channel: a TCP server to which each running desktop program connects, announces
// its account ("RequestConnent|||" + name) and polls ("Poll|||" + name) every few seconds. The
// server keeps who is online and pushes notices ("TongZhi|||" + text) to every connection. Texts
// travel in gb2312, without terminator: one read is one message.
class PresenceServer
{
public:
    struct Options
    {
        std::string notice;                  // what the periodic or greeting push says
        std::chrono::seconds noticeEvery{0}; // 0: greet each client once after it announces itself
        // A client that sends nothing for this long is dropped; the desktop program polls every 5 s.
        std::chrono::milliseconds idleLimit{30000};
        // Connections beyond this many are closed as soon as they are accepted.
        std::size_t maxConnections = 256;
    };

    explicit PresenceServer(Options options);
    ~PresenceServer();
    PresenceServer(const PresenceServer&) = delete;
    PresenceServer& operator=(const PresenceServer&) = delete;

    Result<ListenAddress> start(const ListenAddress& where);
    void stop();

    // Sends the notice to every connected client; the number of clients it went to.
    int pushNotice(std::string_view utf8Text);
    // Accounts of the connected clients that have announced themselves, sorted.
    std::vector<std::string> onlineUsers() const;
    int connectionCount() const;
    // How many accepts have failed (for example for want of file descriptors) since the start.
    int failedAccepts() const;

private:
    using Clock = std::chrono::steady_clock;

    struct Connection
    {
        std::string user;
        Clock::time_point lastSeen; // the last bytes received
        bool greeted = false;
    };

    void run();
    int pollTimeoutMs(Clock::time_point nextNotice, bool periodic) const;
    void acceptClients();
    void dropIdleClients();
    void readFrom(int fd);
    void handleMessages(int fd, std::string_view text);
    void closeConnection(int fd);
    void sendTo(int fd, const std::string& bytes);

    Options m_options;
    int m_listenFd = -1;
    int m_wakeFd = -1;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::map<int, Connection> m_connections;
    // Accepting pauses after a failure, longer after each further one, so a server out of
    // descriptors waits for one to be freed instead of spinning on a listening socket that stays
    // readable. Touched only by the server thread, except the counter.
    std::chrono::milliseconds m_acceptBackOff{0};
    Clock::time_point m_acceptPausedUntil{};
    std::atomic<int> m_failedAccepts{0};
};

} // namespace qinglan::planserver
