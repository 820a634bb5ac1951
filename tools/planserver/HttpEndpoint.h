#pragma once

#include "FormData.h"
#include "model/Result.h"

#include <functional>
#include <memory>
#include <string>

namespace qinglan::planserver {

// Where a server listens: an IPv4 address and a port; port 0 asks the system for a free one.
struct ListenAddress
{
    std::string host;
    int port = 0;
    std::string text() const { return host + ":" + std::to_string(port); }
};

// What a handler sees of a request. The path is lower-cased: the service's paths are matched
// without regard to case, as the desktop program spells the same folder two ways.
struct HttpRequest
{
    std::string method;
    std::string path;
    FormFields query;
    FormFields form;  // the body, when it is application/x-www-form-urlencoded
    std::string host; // the Host header when it is a plain host[:port], else empty
};

struct HttpReply
{
    int status = 200;
    std::string body;
    std::string contentType = "text/html; charset=utf-8";

    static HttpReply notFound()
    {
        return HttpReply{404, "<html><body>404 Not Found</body></html>", "text/html"};
    }
};

using HttpHandler = std::function<HttpReply(const HttpRequest&)>;

// One HTTP server on its own thread, answering every request through one handler.
class HttpEndpoint
{
public:
    explicit HttpEndpoint(HttpHandler handler);
    ~HttpEndpoint();
    HttpEndpoint(const HttpEndpoint&) = delete;
    HttpEndpoint& operator=(const HttpEndpoint&) = delete;

    // Binds and starts serving; the result is the address actually bound.
    Result<ListenAddress> start(const ListenAddress& where);
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace qinglan::planserver
