#include "HttpEndpoint.h"

#include <algorithm>
#include <httplib.h>
#include <thread>

namespace qinglan::planserver {
namespace {

// Each worker serves one connection at a time, and a slow client holds its worker until it
// finishes or a timeout ends it; enough workers that a few such clients leave the desktop program
// served, few enough that seven servers in one process stay modest.
constexpr std::size_t kWorkersPerServer = 16;
// A request arrives in one go from the desktop program; a client that stops sending partway
// gives its worker back after this long.
constexpr time_t kReadTimeoutSeconds = 3;
constexpr time_t kWriteTimeoutSeconds = 5;

std::string LowerAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

// The Host header goes back into replies (the address of a plan page), so only a plain host name
// or address with an optional port is taken.
std::string PlainHost(const std::string& host)
{
    if (host.empty() || host.size() > 255)
        return {};
    const bool plain = std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
               c == '-' || c == ':' || c == '[' || c == ']';
    });
    return plain ? host : std::string();
}

} // namespace

struct HttpEndpoint::Impl
{
    HttpHandler handler;
    httplib::Server server;
    std::thread thread;
};

HttpEndpoint::HttpEndpoint(HttpHandler handler) : m_impl(std::make_unique<Impl>())
{
    m_impl->handler = std::move(handler);
    auto& server = m_impl->server;
    server.new_task_queue = [] { return new httplib::ThreadPool(kWorkersPerServer); };
    // Short, so that stopping does not wait long for a client that keeps its connection open, and
    // a silent connection frees its worker soon; a kept-alive connection serves a few requests.
    server.set_keep_alive_timeout(1);
    server.set_keep_alive_max_count(5);
    server.set_read_timeout(kReadTimeoutSeconds, 0);
    server.set_write_timeout(kWriteTimeoutSeconds, 0);

    const auto dispatch = [this](const httplib::Request& in, httplib::Response& out) {
        HttpRequest request;
        request.method = in.method;
        request.path = LowerAscii(in.path);
        const auto question = in.target.find('?');
        if (question != std::string::npos)
            request.query = ParseForm(std::string_view(in.target).substr(question + 1));
        if (in.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded"))
            request.form = ParseForm(in.body);
        request.host = PlainHost(in.get_header_value("Host"));
        const HttpReply reply = m_impl->handler(request);
        out.status = reply.status;
        out.set_content(reply.body, reply.contentType.c_str());
    };
    server.Get(".*", dispatch);
    server.Post(".*", dispatch);
}

HttpEndpoint::~HttpEndpoint()
{
    stop();
}

Result<ListenAddress> HttpEndpoint::start(const ListenAddress& where)
{
    auto& server = m_impl->server;
    int port = where.port;
    if (port == 0) {
        port = server.bind_to_any_port(where.host);
        if (port <= 0)
            return Error{"cannot listen on " + where.host + " (any port)"};
    } else if (!server.bind_to_port(where.host, port)) {
        return Error{"cannot listen on " + where.text()};
    }
    m_impl->thread = std::thread([this] { m_impl->server.listen_after_bind(); });
    // stop() only takes effect on a running server, so start() returns once it runs.
    for (int waited = 0; !server.is_running() && waited < 5000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return ListenAddress{where.host, port};
}

void HttpEndpoint::stop()
{
    if (!m_impl->thread.joinable())
        return;
    m_impl->server.stop();
    m_impl->thread.join();
}

} // namespace qinglan::planserver
