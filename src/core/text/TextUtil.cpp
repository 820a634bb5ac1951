/*
 * Small helpers over byte views: trimming spaces, replacing and splitting by a separator, and
 * shortening UTF-8 text for display by code points through NextCodePoint. ElideLinesForDisplay
 * cuts a text at each "\n" and passes every line through ElideForDisplay.
 */
#include "TextUtil.h"

#include "Utf8.h"

namespace qinglan {

std::string_view TrimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    // An empty from would match everywhere, so the loop does not run and the text comes back
    // unchanged; matches never overlap, because the search resumes after each one.
    for (auto hit = text.find(from); !from.empty() && hit != std::string_view::npos; hit = text.find(from, start)) {
        out.append(text.substr(start, hit - start));
        out.append(to);
        start = hit + from.size();
    }
    out.append(text.substr(start));
    return out;
}

std::vector<std::string_view> Split(std::string_view text, std::string_view separator)
{
    std::vector<std::string_view> pieces;
    if (separator.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    std::size_t start = 0;
    for (auto hit = text.find(separator); hit != std::string_view::npos; hit = text.find(separator, start)) {
        pieces.push_back(text.substr(start, hit - start));
        start = hit + separator.size();
    }
    // The piece after the last separator is always added, so "a," gives "a" and "".
    pieces.push_back(text.substr(start));
    return pieces;
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

std::string ElideForDisplay(std::string_view utf8, size_t maxChars)
{
    std::size_t pos = 0;
    for (std::size_t kept = 0; kept < maxChars && pos < utf8.size(); ++kept)
        NextCodePoint(utf8, pos);
    // Reaching the end within maxChars keeps the whole text; "abcdef" with maxChars 3 stops at
    // byte 3 and gives "abc…", and maxChars 0 turns any non-empty text into "…".
    if (pos >= utf8.size())
        return std::string(utf8);
    std::string shown(utf8.substr(0, pos));
    shown += "…";
    return shown;
}

std::string ElideLinesForDisplay(std::string_view utf8, size_t lineChars, size_t maxLines)
{
    std::string shown;
    std::size_t start = 0;
    for (std::size_t lines = 0;; ++lines) {
        if (lines == maxLines)
            return start < utf8.size() ? shown + "…" : shown;
        const auto newline = utf8.find('\n', start);
        const auto end = newline == std::string_view::npos ? utf8.size() : newline;
        shown += ElideForDisplay(utf8.substr(start, end - start), lineChars);
        if (newline == std::string_view::npos)
            return shown;
        shown += '\n';
        start = newline + 1;
    }
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace qinglan
