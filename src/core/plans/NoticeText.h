#pragma once

#include "text/RtfReader.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan {

// The plan service's notice Readme.rtf is downloaded at sign-in and shown in the content pane.
// Only its first kNoticeMaxBytes are kept and read: the download stops after one byte more, so
// that the file itself tells whether the notice went on.
inline constexpr std::size_t kNoticeMaxBytes = 1024 * 1024;

// The notice as the pane shows it, bounded like every text of the pane: lines of at most
// kPaneLineChars characters, at most kPaneMaxLines lines and kPaneMaxChars characters.
struct NoticeView
{
    std::vector<RtfRun> runs; // a file that is no RTF is one run of plain text
    std::string note;         // one line when only the start of the notice is shown, else empty
};

// start: the first bytes of the notice file; longer: whether the file goes on after them. Bytes
// past kNoticeMaxBytes are never read.
NoticeView ReadNotice(std::string_view start, bool longer, const CodePageDecoder& decode);

// "公告过长，只显示了前 N KB。" for the first shownBytes of the file.
std::string NoticeCutNote(std::size_t shownBytes);

} // namespace qinglan
