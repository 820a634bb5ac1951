#pragma once

#include "model/Result.h"

#include <cstdint>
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
    // Set when the limits stopped the reading before the end: how many bytes of the input were
    // read. The text then ends with "…".
    std::optional<std::size_t> stoppedAt;
    std::string plainText() const;
};

// How much text a reading may yield, counted in characters (code points) of the runs, paragraph
// ends included. A paragraph longer than lineChars keeps its first lineChars characters and a
// "…"; the reading stops at the first character past maxChars or in paragraph maxLines + 1. A
// window lays a long line out in a time that grows with the square of its length, so a notice is
// read with the bounds of the content pane. The reader's own work is linear in the bytes it reads.
struct RtfLimits
{
    std::size_t maxChars = SIZE_MAX;
    std::size_t lineChars = SIZE_MAX;
    std::size_t maxLines = SIZE_MAX;
};

// Turns the bytes of a code-page run (\'hh escapes or raw bytes >= 0x80) into UTF-8. codePage is
// the Windows code page: 936 for GBK, 950 for Big5, 1252 for Western … The bytes of one run are
// passed together, so a double-byte character is never split.
using CodePageDecoder = std::function<std::string(std::string_view bytes, int codePage)>;

// Reads the text and character formats of an RTF document such as the notice Readme.rtf. Tables,
// pictures, objects, headers and the other destinations we do not show are skipped. A document
// cut short yields what was read so far; only input that is not RTF at all is an Error.
Result<RtfDocument> ReadRtf(std::string_view rtf, const CodePageDecoder& decode, const RtfLimits& limits = {});

// A text that is no RTF, as one run of the default format under the same limits ("\r\n" is one
// paragraph end).
RtfDocument ReadPlainText(std::string_view text, const RtfLimits& limits);

} // namespace qinglan
