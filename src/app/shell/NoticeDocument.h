#pragma once

#include <QByteArray>

class QTextDocument;

namespace qinglan::app {

// Fills the document with the notice file Readme.rtf: its text with bold, italic, underline,
// size and colour, through our own RTF reader (never as HTML). A file that is no RTF is shown as
// plain text.
void ShowNotice(QTextDocument* document, const QByteArray& rtf);

} // namespace qinglan::app
