#pragma once

#include "plans/NoticeText.h"

#include <optional>
#include <string>

class QTextDocument;

namespace qinglan::app {

// The notice file Readme.rtf of the data folder, read and parsed through our own RTF reader
// (never as HTML); a file that is no RTF is plain text. Only its first kNoticeMaxBytes and one
// byte more are read; the text is bounded (ReadNotice), and a notice read only in part says so in
// a first line of its own. Nothing when there is no notice to show: no file, or one that is not a
// regular file (a FIFO, a device: never waited for). Runs on any thread: a worker reads it.
std::optional<NoticeView> ReadNoticeFile(const std::string& path);

// Fills the document with the notice: its text with bold, italic, underline, size and colour.
void ShowNotice(QTextDocument* document, const NoticeView& notice);

} // namespace qinglan::app
