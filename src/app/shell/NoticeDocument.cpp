#include "NoticeDocument.h"

#include "text/RtfReader.h"

#include <QStringDecoder>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace qinglan::app {
namespace {

const char* CodecFor(int codePage)
{
    switch (codePage) {
    case 936: return "GB18030";
    case 950: return "Big5";
    case 932: return "Shift_JIS";
    case 949: return "EUC-KR";
    case 65001: return "UTF-8";
    default: return "windows-1252";
    }
}

std::string Decode(std::string_view bytes, int codePage)
{
    QStringDecoder decoder(CodecFor(codePage));
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Latin1);
    const QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return text.toStdString();
}

} // namespace

void ShowNotice(QTextDocument* document, const QByteArray& rtf)
{
    document->clear();
    const auto read = ReadRtf(std::string_view(rtf.constData(), static_cast<std::size_t>(rtf.size())), Decode);
    if (!read.ok()) {
        document->setPlainText(QString::fromUtf8(rtf));
        return;
    }
    QTextCursor cursor(document);
    for (const auto& run : read->runs) {
        QTextCharFormat format;
        format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(run.italic);
        format.setFontUnderline(run.underline);
        // Half points; a floor keeps a broken size readable.
        format.setFontPointSize(std::max(6.0, run.halfPoints / 2.0));
        if (run.colour)
            format.setForeground(QColor(run.colour->red, run.colour->green, run.colour->blue));
        cursor.insertText(QString::fromStdString(run.text), format);
    }
    cursor.movePosition(QTextCursor::Start);
}

} // namespace qinglan::app
