#pragma once

#include "model/Result.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan {

struct RtfColour
{
    int red = 0, green = 0, blue = 0;
    bool operator==(const RtfColour&) const = default;
};

// A stretch of text with one character format. Adjacent text with the same format is one run.
struct RtfRun
{
    std::string text; // UTF-8; "\n" ends a paragraph (\par, \line), "\t" for \tab; never U+2028/U+2029
    bool bold = false, italic = false, underline = false;
    int halfPoints = 24;             // \fsN; 24 = 12 pt
    std::optional<RtfColour> colour; // none = the window's default text colour
};

struct RtfDocument
{
    std::vector<RtfRun> runs;
    std::string plainText() const;
};

// Turns the bytes of a code-page run (\'hh escapes or raw bytes >= 0x80) into UTF-8. codePage is
// the Windows code page: 936 for GBK, 950 for Big5, 1252 for Western … The bytes of one run are
// passed together, so a double-byte character is never split.
using CodePageDecoder = std::function<std::string(std::string_view bytes, int codePage)>;

// Reads the text and character formats of an RTF document such as the notice Readme.rtf. Tables,
// pictures, objects, headers and the other destinations we do not show are skipped. A document
// cut short yields what was read so far; only input that is not RTF at all is an Error.
Result<RtfDocument> ReadRtf(std::string_view rtf, const CodePageDecoder& decode);

} // namespace qinglan
