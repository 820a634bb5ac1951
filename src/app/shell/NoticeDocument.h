#pragma once

#include <QByteArray>

class QTextDocument;

namespace qinglan::app {

// Fills the document with the notice file Readme.rtf: its text with bold, italic, underline,
// size and colour, through our own RTF reader (never as HTML). A file that is no RTF is shown as
// plain text. start holds the file's first bytes, longer says whether it goes on; the text shown
// is bounded (ReadNotice), and a notice shown only in part says so in a first line of its own.
void ShowNotice(QTextDocument* document, const QByteArray& start, bool longer);

} // namespace qinglan::app
