#pragma once

#include "HttpEndpoint.h"
#include "model/Result.h"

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

private:
    struct Connection
    {
        std::string user;
        std::chrono::steady_clock::time_point lastSeen;
        bool greeted = false;
    };

    void run();
    void acceptClients();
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
};

} // namespace qinglan::planserver
