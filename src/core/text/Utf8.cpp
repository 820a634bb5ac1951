/*
 * Decodes and encodes UTF-8 one code point at a time. NextCodePoint is the single decoder:
 * CodePointCount and ToCodePoints loop over it until pos reaches the end, and FromCodePoints
 * writes each code point through AppendUtf8.
 */
#include "Utf8.h"

namespace qinglan {

char32_t NextCodePoint(std::string_view text, std::size_t& pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // pos must be below text.size(); every caller here loops only while that holds.
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int extra = 0;
    char32_t cp = 0;
    // The lead byte fixes how many continuation bytes follow and which of its low bits carry
    // value; a continuation byte, or any byte from 0xF8 up, cannot start a character.
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        ++pos;
        return U'\uFFFD';
    }
    // The last byte needed is at pos + extra, so it must lie inside the text.
    if (pos + static_cast<std::size_t>(extra) >= text.size()) {
        ++pos;
        return U'\uFFFD';
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char cont = byte(pos + static_cast<std::size_t>(i));
        if ((cont & 0xC0) != 0x80) {
            ++pos;
            return U'\uFFFD';
        }
        // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (cont & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters: a decoder that took
    // them would let "%C0%A6" through as "&".
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        ++pos;
        return U'\uFFFD';
    }
    pos += static_cast<std::size_t>(extra) + 1;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    // The byte count follows the value range: 0xE9 is below 0x800 and becomes C3 A9.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::size_t CodePointCount(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count)
        NextCodePoint(text, pos);
    return count;
}

std::u32string ToCodePoints(std::string_view text)
{
    std::u32string out;
    // Every code point takes at least one byte, so the byte count bounds the result.
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();)
        out += NextCodePoint(text, pos);
    return out;
}

std::string FromCodePoints(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text)
        AppendUtf8(out, cp);
    return out;
}

} // namespace qinglan
