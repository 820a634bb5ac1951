#include "NoticeDocument.h"

#include "text/BoundedFile.h"

#include <QStringDecoder>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <map>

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

// One decoder per code page for the whole notice: a notice may switch fonts thousands of times.
class Decoders
{
public:
    std::string operator()(std::string_view bytes, int codePage)
    {
        auto found = m_decoders.find(codePage);
        if (found == m_decoders.end()) {
            QStringDecoder decoder(CodecFor(codePage));
            if (!decoder.isValid())
                decoder = QStringDecoder(QStringDecoder::Latin1);
            found = m_decoders.emplace(codePage, std::move(decoder)).first;
        }
        QStringDecoder& decoder = found->second;
        decoder.resetState(); // each piece is decoded on its own
        const QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
        return text.toStdString();
    }

private:
    std::map<int, QStringDecoder> m_decoders;
};

} // namespace

std::optional<NoticeView> ReadNoticeFile(const std::string& path)
{
    // One byte past the bound tells whether the notice goes on; nothing after it is read.
    const auto start = ReadFileStart(path, kNoticeMaxBytes + 1);
    if (!start)
        return std::nullopt;
    Decoders decoders;
    return ReadNotice(start->bytes, start->longer,
                      [&decoders](std::string_view bytes, int codePage) { return decoders(bytes, codePage); });
}

void ShowNotice(QTextDocument* document, const NoticeView& notice)
{
    document->clear();
    QTextCursor cursor(document);
    // One change for the whole notice: the pane lays it out once, not after every run.
    cursor.beginEditBlock();
    if (!notice.note.empty()) {
        QTextCharFormat format;
        format.setFontWeight(QFont::Bold);
        cursor.insertText(QString::fromStdString(notice.note) + QLatin1Char('\n'), format);
    }
    for (const auto& run : notice.runs) {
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
    cursor.endEditBlock();
    cursor.movePosition(QTextCursor::Start);
}

} // namespace qinglan::app
