#pragma once

#include "PlanService.h"
#include "model/CivilTime.h"
#include "text/PercentEncode.h"

#include <QTest>
#include <httplib.h>
#include <memory>
#include <string>

namespace fixture {

using qinglan::planserver::PlanService;
using qinglan::planserver::PlanServiceConfig;

// Every server on loopback, on a port the system picks, with a fixed seed.
inline PlanServiceConfig EphemeralConfig()
{
    PlanServiceConfig config;
    config.planServer = {"127.0.0.1", 0};
    config.secondServer = {"127.0.0.1", 0};
    config.resultsSite = {"127.0.0.1", 0};
    // Each line server also gets port 0.
    for (auto& line : config.lineServers)
        line = {"127.0.0.1", 0};
    config.presence = {"127.0.0.1", 0};
    config.seed = 7;
    return config;
}

inline qinglan::LocalTime At(const char* text)
{
    // The text must parse; the parse result is dereferenced without a check.
    return *qinglan::ParseDateTime(text);
}

inline std::unique_ptr<PlanService> Start(PlanServiceConfig config)
{
    auto service = std::make_unique<PlanService>(std::move(config));
    const auto bound = service->start();
    // qFatal stops the whole test process, since no test can run without the service.
    if (!bound)
        qFatal("plan service did not start: %s", bound.error().message.c_str());
    return service;
}

struct Reply
{
    // Stays 0 when the request got no reply at all.
    int status = 0;
    std::string body;
    std::string contentLength;
    std::string contentType;
};

inline Reply Get(int port, const std::string& target)
{
    httplib::Client client("127.0.0.1", port);
    // Read timeout of 30 seconds for slow replies; PostForm keeps the client's default.
    client.set_read_timeout(30, 0);
    const auto result = client.Get(target.c_str());
    if (!result)
        return {};
    // get_header_value gives an empty string for a header the reply lacks.
    return {result->status, result->body, result->get_header_value("Content-Length"),
            result->get_header_value("Content-Type")};
}

inline Reply PostForm(int port, const std::string& target, const std::string& body)
{
    httplib::Client client("127.0.0.1", port);
    const auto result = client.Post(target.c_str(), body, "application/x-www-form-urlencoded");
    if (!result)
        return {};
    return {result->status, result->body, result->get_header_value("Content-Length"),
            result->get_header_value("Content-Type")};
}

// Query values as the desktop program sends them.
inline std::string Enc(const std::string& text)
{
    return qinglan::PercentEncodeUtf8(text);
}

// The payload between "<body>" and "</body>", as the desktop program cuts HTML replies.
inline std::string BodyOf(const std::string& html)
{
    // Uses the first "<body>" and the first "</body>"; 6 is the length of "<body>", so
    // "<body>ok</body>" gives "ok", and a missing or misordered tag gives an empty string.
    const auto open = html.find("<body>");
    const auto close = html.find("</body>");
    if (open == std::string::npos || close == std::string::npos || close < open)
        return {};
    return html.substr(open + 6, close - open - 6);
}

} // namespace fixture

namespace fixture {

// application/x-www-form-urlencoded with every reserved character escaped, as the desktop
// program encodes its form bodies.
inline std::string FormValue(const std::string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Letters, digits and "-_.~" pass through; every other byte, each UTF-8 byte on its own,
    // becomes % and two uppercase hex digits, so a space becomes "%20", not "+".
    for (const unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

inline std::vector<std::string> SplitText(const std::string& text, const std::string& separator)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const auto at = text.find(separator, start);
        // Always yields at least one piece: an empty text gives one empty piece, "a,,b" split on
        // "," gives "a", "" and "b", and a trailing separator adds an empty last piece.
        pieces.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return pieces;
        start = at + separator.size();
    }
}

} // namespace fixture
