/*
 * Escapes text for URLs in two ways. PercentEncodeUtf8 works per code point, and FormUrlEncode
 * works byte by byte on each name and value through AppendFormEncoded.
 */
#include "PercentEncode.h"

#include "Utf8.h"

namespace qinglan {
namespace {

bool IsUnreserved(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~';
}

} // namespace

std::string PercentEncodeUtf8(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Reserves the worst case of three output bytes for each input byte.
    out.reserve(text.size() * 3);
    std::string bytes;
    for (std::size_t pos = 0; pos < text.size();) {
        // Decoding and then re-encoding makes a bad byte come out as the escapes of U+FFFD rather
        // than as itself; "é" becomes "%C3%A9".
        const char32_t cp = NextCodePoint(text, pos);
        if (IsUnreserved(cp)) {
            out += static_cast<char>(cp);
            continue;
        }
        bytes.clear();
        AppendUtf8(bytes, cp);
        for (unsigned char b : bytes) {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        }
    }
    return out;
}

} // namespace qinglan

namespace qinglan {
namespace {

void AppendFormEncoded(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Works per byte with no UTF-8 decoding, so "a&b c" becomes "a%26b+c".
    for (unsigned char c : text) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '*';
        if (keep) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
}

} // namespace

std::string FormUrlEncode(const std::vector<FormField>& fields)
{
    std::string body;
    for (const auto& [name, value] : fields) {
        // The "&" goes only between pairs; an empty list gives an empty body.
        if (!body.empty())
            body += '&';
        AppendFormEncoded(body, name);
        body += '=';
        AppendFormEncoded(body, value);
    }
    return body;
}

} // namespace qinglan
