/*
 * Checks the RTF reader against small hand-written documents and compares the result as one
 * string. ReadRtf takes the raw bytes and a callback that turns code-page bytes into text;
 * TestDecode plays that callback, so a test can see both the decoded text and which code page was
 * chosen. PlainText and Describe flatten the result into strings that Qt's data-driven tables
 * compare: plain text, or runs with their formats. Later tests pass RtfLimits and the pane
 * constants to check cutting, the "…" mark and stoppedAt, and ReadNotice for the note shown above
 * a notice.
 */
#include "TestSupport.h"
#include "plans/NoticeText.h"
#include "plans/PlanContent.h"
#include "text/RtfReader.h"

#include <QStringDecoder>
#include <QStringList>

using namespace qinglan;

namespace {

// 936 goes through GB18030 as in the window; 1252 as Latin-1, which agrees on the bytes used
// here. Any other code page comes back labelled, so a test can see which one the reader chose.
std::string TestDecode(std::string_view bytes, int codePage)
{
    // QByteArray wants a signed qsizetype, while string_view's size is unsigned, hence the cast.
    const QByteArray raw(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (codePage == 936) {
        // Stateless keeps no leftover bytes between calls, so each call decodes only the bytes it
        // is given.
        QStringDecoder decoder("GB18030", QStringConverter::Flag::Stateless);
        return s(decoder.decode(raw));
    }
    if (codePage == 1252)
        return s(QString::fromLatin1(raw));
    // The label holds the code page and the hex of the bytes, as the Big5 case expects with
    // "<950:a4a4>".
    return "<" + std::to_string(codePage) + ":" + raw.toHex().toStdString() + ">";
}

// A failed read becomes an "error: " string, so a failing row shows the reader's message in the
// comparison instead of aborting.
QString PlainText(const QByteArray& rtf)
{
    const auto document =
        ReadRtf(std::string_view(rtf.constData(), static_cast<std::size_t>(rtf.size())), TestDecode);
    if (!document)
        return "error: " + q(document.error().message);
    return q(document->plainText());
}

// One entry per run: its format ("b", "i", "u", half-points when not 24, "#rrggbb"), a colon, its text.
QString Describe(const QByteArray& rtf)
{
    const auto document =
        ReadRtf(std::string_view(rtf.constData(), static_cast<std::size_t>(rtf.size())), TestDecode);
    if (!document)
        return "error: " + q(document.error().message);
    QStringList runs;
    for (const auto& run : document->runs) {
        QString format;
        if (run.bold)
            format += 'b';
        if (run.italic)
            format += 'i';
        if (run.underline)
            format += 'u';
        // 24 half-points is left unmarked, so "\fs0" resetting to the default and plain text both
        // describe as an empty format.
        if (run.halfPoints != 24)
            format += QString::number(run.halfPoints);
        // colour is optional: a run with no colour, or with "\cf0", shows no "#" part.
        if (run.colour)
            format +=
                QString::asprintf("#%02x%02x%02x", run.colour->red, run.colour->green, run.colour->blue);
        // Runs are joined with "|". In "biu30#010203:a", for example, the run is bold, italic,
        // underlined, 30 half-points and colour 1,2,3, with text "a".
        runs << format + ':' + q(run.text);
    }
    return runs.join('|');
}

} // namespace

class TestRtfReader : public QObject
{
    Q_OBJECT

private slots:
    // TestDecode relies on this codec for code page 936, so the whole test case is only meaningful
    // if Qt provides it.
    void initTestCase() { QVERIFY(QStringDecoder("GB18030").isValid()); }

    void text_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("expected");
        QTest::newRow("paragraphs") << QByteArray(R"({\rtf1\ansi Hello\par World\par})") << "Hello\nWorld\n";
        // The CR LF in the source is dropped, but the two spaces between "three" and "four"
        // remain.
        QTest::newRow("source line ends ignored, blanks in text kept")
            << QByteArray("{\\rtf1 one\r\ntwo\\par\r\nthree  four}") << "onetwo\nthree  four";
        // "\~" becomes a no-break space, "\-" becomes nothing, and "\_" becomes a non-breaking
        // hyphen.
        QTest::newRow("control symbols")
            << QByteArray(R"({\rtf1 a\\b\{c\}d\~e\-f\_g})") << "a\\b{c}d\u00A0ef\u2011g";
        QTest::newRow("tab, line and typographic words")
            << QByteArray(R"({\rtf1 a\tab b\line c\emdash\ldblquote d\rdblquote})") << "a\tb\nc—“d”";
        // The minus sign belongs to the parameter, so "-720" is not printed as text.
        QTest::newRow("negative parameters") << QByteArray(R"({\rtf1\li-720 x\fi-360\sa200 y})") << "xy";
        // After "\b" a "-" with no digits is not a parameter, so it and the "x" after it stay as
        // text.
        QTest::newRow("a minus without digits is text") << QByteArray(R"({\rtf1\b-x})") << "-x";
        QTest::newRow("literal tab") << QByteArray("{\\rtf1 a\tb}") << "a\tb";
        QTest::newRow("backslash before a line end is a paragraph")
            << QByteArray("{\\rtf1 a\\\nb}") << "a\nb";
        // The escape value 8232 gives a paragraph end here, and the "?" fallback after it is
        // skipped.
        QTest::newRow("line separator becomes a paragraph end")
            << QByteArray(R"({\rtf1 a\u8232?b})") << "a\nb";
        // Reading ends with the brace that closes the first group, so "trailing" is never seen.
        QTest::newRow("text after the document ignored") << QByteArray(R"({\rtf1 a}trailing)") << "a";
        QTest::newRow("empty document") << QByteArray(R"({\rtf1})") << "";
        // The UTF-8 byte order mark and the blank line before the opening brace must not make the
        // input count as not RTF.
        QTest::newRow("byte order mark and blank line first")
            << QByteArray("\xEF\xBB\xBF\r\n{\\rtf1 a}") << "a";
    }
    void text() { checkPlainText(); }

    void codePages_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("expected");
        // Each "\'" escape supplies one byte, and the pairs are gathered and decoded together as
        // GBK.
        QTest::newRow("GBK escapes") << QByteArray(R"({\rtf1\ansi\ansicpg936 \'d6\'d0\'ce\'c4})") << "中文";
        QTest::newRow("raw GBK bytes") << QByteArray("{\\rtf1\\ansi\\ansicpg936 \xd6\xd0"
                                                     "abc}")
                                       << "中abc";
        // "@" is taken as the second byte of a pair begun by "\'81", and not as a character of its
        // own.
        QTest::newRow("trail byte written as a plain character")
            << QByteArray(R"({\rtf1\ansicpg936 \'81@x})") << "丂x";
        // "\\" and "\{" give the bytes of the backslash and the brace, which also complete pairs
        // begun by "\'81".
        QTest::newRow("trail bytes written as \\\\ and \\{")
            << QByteArray(R"({\rtf1\ansicpg936 \'81\\\'81\{})") << "乗亄";
        QTest::newRow("1252 by default") << QByteArray(R"({\rtf1 caf\'e9})") << "café";
        // fcharset134 is taken as GBK and fcharset0 as 1252, so each font decodes its own bytes
        // whatever the header says.
        QTest::newRow("font charset overrides the header")
            << QByteArray(R"({\rtf1\ansi\ansicpg936{\fonttbl{\f0\fnil\fcharset134 \'cb\'ce\'cc\'e5;})"
                          R"({\f1\fswiss\fcharset0 Arial;}}\f1 caf\'e9 \f0\'c1\'fa})")
            << "café 龙";
        // With TestDecode returning a label, the expected text shows that charset 136 was turned
        // into code page 950.
        QTest::newRow("Big5 font")
            << QByteArray(R"({\rtf1\ansicpg936{\fonttbl{\f2\fcharset136 MingLiU;}}\f2\'a4\'a4})")
            << "<950:a4a4>";
        // With no "\f" word in the body, "\deff1" makes font 1 and its charset apply to the text.
        QTest::newRow("default font from \\deff")
            << QByteArray(R"({\rtf1\ansi\deff1{\fonttbl{\f1\fcharset134 SimSun;}}\'d6\'d0})") << "中";
        // "\plain" leaves font 1 and goes back to font 0, the one named by "\deff0", so the second
        // pair decodes as GBK.
        QTest::newRow("\\plain returns to the default font")
            << QByteArray(
                   R"({\rtf1\ansicpg936\deff0{\fonttbl{\f0\fcharset134 A;}{\f1\fcharset0 B;}}\f1\'e9\plain\'d6\'d0})")
            << "é中";
        // On leaving the group the font returns to f0, so the pair after it decodes as GBK again.
        QTest::newRow("a group restores the font")
            << QByteArray(
                   R"({\rtf1\ansicpg936{\fonttbl{\f0\fcharset134 A;}{\f1\fcharset0 B;}}\f0{\f1\'e9}\'d6\'d0})")
            << "é中";
        // The ";" ends each font entry even with no inner braces around the entries.
        QTest::newRow("font table without inner groups")
            << QByteArray(R"({\rtf1{\fonttbl\f0\fcharset0 Helvetica;\f1\fcharset134 Song;}\f1\'d6\'d0})")
            << "中";
        // "\cpg936" takes precedence over "\fcharset0" for the same font.
        QTest::newRow("font code page wins over its charset")
            << QByteArray(R"({\rtf1{\fonttbl{\f0\fcharset0\cpg936 A;}}\f0\'d6\'d0})") << "中";
        // f5 is not in any font table, so the "\ansicpg936" header still decides how bytes are
        // decoded.
        QTest::newRow("unknown font keeps the header's code page")
            << QByteArray(R"({\rtf1\ansicpg936\f5\'d6\'d0})") << "中";
        QTest::newRow("UTF-8 code page") << QByteArray("{\\rtf1\\ansicpg65001 \xe4\xb8\xad}") << "中";
    }
    void codePages() { checkPlainText(); }

    void unicodeEscapes_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("expected");
        QTest::newRow("\\uc1 fallback skipped") << QByteArray(R"({\rtf1 \u20013?\u25991?})") << "中文";
        // A negative value is taken as a signed 16-bit unit: -24679 + 65536 = 40857.
        QTest::newRow("negative value") << QByteArray(R"({\rtf1 \u-24679?})") << "龙";
        QTest::newRow("\\uc2 skips an escaped GBK pair")
            << QByteArray(R"({\rtf1\ansicpg936\uc2 \u20013\'d6\'d0 x})") << "中 x";
        QTest::newRow("\\uc0 skips nothing") << QByteArray(R"({\rtf1\uc0\u20013 a})") << "中a";
        // The closing of the group ends the skip even though three fallback characters were asked
        // for, so "a" and "b" both show.
        QTest::newRow("a group ends the fallback") << QByteArray(R"({\rtf1\uc3 \u20013{a}b})") << "中ab";
        QTest::newRow("\\uc belongs to its group")
            << QByteArray(R"({\rtf1{\uc2\u20013??}\u25991?x})") << "中文x";
        // -10179 + 65536 = 0xD83D and -8704 + 65536 = 0xDE00, and the two halves join into one
        // character beyond the 16-bit range.
        QTest::newRow("surrogate pair") << QByteArray(R"({\rtf1 \u-10179?\u-8704?})") << "😀";
        // A high half followed by ordinary text, or a low half with nothing before it, gives
        // U+FFFD.
        QTest::newRow("lone high surrogate") << QByteArray(R"({\rtf1 \u-10179?x})") << "\uFFFDx";
        QTest::newRow("lone low surrogate") << QByteArray(R"({\rtf1 \u-8704?x})") << "\uFFFDx";
    }
    void unicodeEscapes() { checkPlainText(); }

    void skippedDestinations_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("expected");
        QTest::newRow("font table, colour table, generator")
            << QByteArray(R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red255\green0\blue0;})"
                          R"({\*\generator Riched20 10.0.19041;}Hi})")
            << "Hi";
        QTest::newRow("style sheet and document info")
            << QByteArray(R"({\rtf1{\stylesheet{\s0 Normal;}}{\info{\title T}{\author A}}x})") << "x";
        QTest::newRow("picture hex data")
            << QByteArray(R"({\rtf1 a{\pict\pngblip\picw10 89504e470d0a}b})") << "ab";
        // "\bin4" takes the next four bytes as data, braces included, so they neither close nor
        // open groups.
        QTest::newRow("binary picture data holding braces")
            << QByteArray("{\\rtf1 a{\\pict\\bin4 }}{{}b}") << "ab";
        // The "\*" marks the whole group as skippable, including its nested group, when the word
        // is not known.
        QTest::newRow("unknown starred destination")
            << QByteArray(R"({\rtf1 a{\*\somethingnew b{c}}d})") << "ad";
        // The instruction in fldinst is skipped and only the fldrslt text is kept.
        QTest::newRow("field shows its result")
            << QByteArray("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://x/\"}{\\fldrslt link}} end}")
            << "link end";
        QTest::newRow("header, footer, object")
            << QByteArray(R"({\rtf1{\header h}{\footer f}{\object{\*\objdata 0102}{\result r}}body})")
            << "body";
        // "\v" hides text until "\v0" or the end of the group.
        QTest::newRow("hidden text") << QByteArray(R"({\rtf1 a{\v hidden}b\v c\v0 d})") << "abd";
        // The pntext group is shown while the starred pn group is skipped, so the list number
        // appears as text.
        QTest::newRow("list number fallback shown")
            << QByteArray(R"({\rtf1{\pntext\f0 1.\tab}{\*\pn\pnlvlbody{\pntxta .}}item})") << "1.\titem";
    }
    void skippedDestinations() { checkPlainText(); }

    void malformedInput_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("expected");
        // Text read before the input ran out is kept, even with groups still open.
        QTest::newRow("groups never closed") << QByteArray(R"({\rtf1 a{\b b)") << "ab";
        QTest::newRow("cut inside a control word") << QByteArray(R"({\rtf1 ab\pa)") << "ab";
        QTest::newRow("cut after a backslash") << QByteArray("{\\rtf1 ab\\") << "ab";
        QTest::newRow("cut inside an escape") << QByteArray(R"({\rtf1 ab\'d)") << "ab";
        QTest::newRow("cut inside a GBK pair") << QByteArray(R"({\rtf1\ansicpg936 \'d6\'d0\'ce)") << "中";
        QTest::newRow("cut inside a surrogate pair") << QByteArray(R"({\rtf1 x\u-10179?)") << "x\uFFFD";
        // Being cut inside a table that is skipped anyway leaves empty text rather than an error.
        QTest::newRow("cut inside the font table") << QByteArray(R"({\rtf1{\fonttbl{\f0 Ari)") << "";
        QTest::newRow("cut inside binary data") << QByteArray("{\\rtf1 a{\\pict\\bin100 xy") << "a";
        // After the first group closes, the extra braces and the "b" after them are ignored.
        QTest::newRow("extra closing braces") << QByteArray(R"({\rtf1 a}}}b)") << "a";
        QTest::newRow("document closed early") << QByteArray(R"({\rtf1 a{\b b}}c})") << "ab";
        QTest::newRow("huge numbers")
            << QByteArray(R"({\rtf1\fs99999999999999 a\u99999999999?b\bin-5 c})") << "a\uFFFDbc";
    }
    void malformedInput() { checkPlainText(); }

    void formats_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("runs");
        // Each change of format starts a new run, and leaving a group brings back the format that
        // held outside it.
        QTest::newRow("nested groups restore the format")
            << QByteArray(R"({\rtf1 a{\b b{\i c}d}e})") << ":a|b:b|bi:c|b:d|:e";
        QTest::newRow("switched off by zero")
            << QByteArray(R"({\rtf1\b\i\ul x\b0 y\i0 z\ulnone w})") << "biu:x|iu:y|u:z|:w";
        QTest::newRow("underline kinds") << QByteArray(R"({\rtf1\uldb a\ul0 b\ulwave c})") << "u:a|:b|u:c";
        QTest::newRow("sizes") << QByteArray(R"({\rtf1\fs32 big\fs18 small\fs0 back})")
                               << "32:big|18:small|:back";
        // Index 0 is the empty first entry and means no colour, and index 7 is outside the table,
        // so "d" and "x" share one run with no colour.
        QTest::newRow("colour table")
            << QByteArray(
                   R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green128\blue255;}\cf1 r\cf2 b\cf0 d\cf7 x})")
            << "#ff0000:r|#0080ff:b|:dx";
        QTest::newRow("\\plain resets")
            << QByteArray(R"({\rtf1{\colortbl;\red1\green2\blue3;}\b\i\ul\fs30\cf1 a\plain b})")
            << "biu30#010203:a|:b";
        // "\pard" resets paragraph properties only, so "b" stays bold in the same run as the
        // paragraph end.
        QTest::newRow("\\pard keeps the character format")
            << QByteArray(R"({\rtf1\b a\par\pard b})") << "b:a\nb";
        // "\b0" and "\fs24" set values that are already the defaults, so no new run starts and the
        // text merges into one run.
        QTest::newRow("equal formats are one run") << QByteArray(R"({\rtf1 a{\b0 b}{\fs24 c}})") << ":abc";
        // The "\n" from "\par" takes bold from its group and so forms a run of its own.
        QTest::newRow("a paragraph end carries the format")
            << QByteArray(R"({\rtf1 a{\b\par}b})") << ":a|b:\n|:b";
    }
    void formats()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, runs);
        QCOMPARE(Describe(rtf), runs);
    }

    void notRtf_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("plain text") << QByteArray("本期公告：系统维护");
        QTest::newRow("HTML") << QByteArray("<html><body>{\\rtf1 a}</body></html>");
        QTest::newRow("another control word") << QByteArray(R"({\rtx1 a})");
        QTest::newRow("no opening brace") << QByteArray(R"(\rtf1 a})");
    }
    void notRtf()
    {
        QFETCH(QByteArray, input);
        const auto document =
            ReadRtf(std::string_view(input.constData(), static_cast<std::size_t>(input.size())), TestDecode);
        // On bad input ReadRtf returns an error rather than an empty document, and the message
        // must contain "RTF".
        QVERIFY(!document);
        QVERIFY(q(document.error().message).contains("RTF"));
    }

    void contentBeyondTheNestingLimitIsDropped()
    {
        // The inner "b" sits too deep and is dropped, while "a" and "c" on either side are kept.
        const QByteArray rtf = R"({\rtf1 a)" + QByteArray(100000, '{') + "b" + QByteArray(100000, '}') + "c}";
        QCOMPARE(PlainText(rtf), QString("ac"));
    }

    void noDecoderShowsReplacementCharacters()
    {
        // With a default CodePageDecoder, each of the two escaped bytes becomes its own U+FFFD.
        const auto document = ReadRtf(R"({\rtf1\ansicpg936 a\'d6\'d0b})", CodePageDecoder());
        QVERIFY(document);
        QCOMPARE(q(document->plainText()), QString("a\uFFFD\uFFFDb"));
    }

    // The limits a notice is read with: what is kept, where the "…" goes, and whether the reading
    // stopped before the end.
    void limits_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<int>("maxChars");
        QTest::addColumn<int>("lineChars");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("stopped");
        // INT_MAX turned into size_t stands for a limit that is never reached.
        const int none = INT_MAX;
        // lineChars 3 cuts "abcdef" to "abc…", reading goes on to the next paragraph, and
        // stoppedAt stays empty.
        QTest::newRow("a long line is cut, the next one read")
            << QByteArray(R"({\rtf1 abcdef\par gh})") << none << 3 << none << "abc…\ngh" << false;
        QTest::newRow("stops at the character budget")
            << QByteArray(R"({\rtf1 abcdef})") << 4 << none << none << "abcd…" << true;
        QTest::newRow("exactly the budget is whole") << QByteArray(R"({\rtf1 abcd})") << 4 << none << none << "abcd"
                                                     << false;
        // Budget 4 counts a, b, "\n", c, so "d" is past it and reading stops with "ab\nc…".
        QTest::newRow("paragraph ends count as characters")
            << QByteArray(R"({\rtf1 ab\par cd})") << 4 << none << none << "ab\nc…" << true;
        // With maxLines 2, the third paragraph is past the limit and reading stops with the mark
        // after "b".
        QTest::newRow("stops in the paragraph past the limit")
            << QByteArray(R"({\rtf1 a\par b\par c\par d})") << none << none << 2 << "a\nb…" << true;
        QTest::newRow("a last paragraph end at the limit loses nothing")
            << QByteArray(R"({\rtf1 a\par b\par})") << none << none << 2 << "a\nb" << false;
        QTest::newRow("separators are paragraph ends")
            << QByteArray(R"({\rtf1 a\u8232?b\u8233?c})") << none << none << 2 << "a\nb…" << true;
        QTest::newRow("escapes, Unicode and runs count one each")
            << QByteArray(R"({\rtf1 caf\'e9{\b x}\u20013?yz})") << 6 << none << none << "caféx中…" << true;
        // The cut falls inside the bold run, and the italic run after it adds no second mark.
        QTest::newRow("a cut line ends in one mark across runs")
            << QByteArray(R"({\rtf1 ab{\b cd}{\i ef}\par g})") << none << 3 << none << "abc…\ng" << false;
        // Text in skipped groups and hidden text use none of the budget of 2, so "ab" fits whole.
        QTest::newRow("skipped and hidden text cost nothing")
            << QByteArray(R"({\rtf1{\*\foo xxxxxxxx}{\v yyyyy}{\fonttbl{\f0 Arial;}}ab})") << 2 << none << none
            << "ab" << false;
    }
    void limits()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(int, maxChars);
        QFETCH(int, lineChars);
        QFETCH(int, maxLines);
        QFETCH(QString, expected);
        QFETCH(bool, stopped);
        // The fields go in order: total characters, characters per line, then paragraphs.
        const RtfLimits limits{static_cast<std::size_t>(maxChars), static_cast<std::size_t>(lineChars),
                               static_cast<std::size_t>(maxLines)};
        const auto document =
            ReadRtf(std::string_view(rtf.constData(), static_cast<std::size_t>(rtf.size())), TestDecode, limits);
        QVERIFY(document);
        QCOMPARE(q(document->plainText()), expected);
        // stoppedAt is set only when reading ended early, not when just a line was cut.
        QCOMPARE(document->stoppedAt.has_value(), stopped);
        for (const auto& run : document->runs)
            QVERIFY2(!run.text.empty(), "a cut leaves no empty run behind");
    }

    // Megabytes of hostile text yield no more than the pane shows, and where the bound is reached
    // the reading stops soon after it.
    void hugeInputIsReadOnlyToItsBound_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<bool>("stops");
        // Eight MiB is far beyond the pane's bounds, so any of these inputs must end in the "…"
        // mark.
        const int size = 8 * 1024 * 1024;
        // A single endless paragraph is only cut at the line limit, so reading runs on and
        // stoppedAt stays empty.
        QTest::newRow("one paragraph, cut and read on") << "{\\rtf1 " + QByteArray(size, 'x') + "}" << false;
        QByteArray paragraphs = "{\\rtf1 ";
        while (paragraphs.size() < size)
            paragraphs += "a\\par ";
        QTest::newRow("short paragraphs") << paragraphs + "}" << true;
        QByteArray runs = "{\\rtf1 ";
        while (runs.size() < size)
            runs += "{\\b a}{\\i bcdefgh}\\line ";
        QTest::newRow("a run every few characters") << runs + "}" << true;
        QByteArray gbk = "{\\rtf1\\ansicpg936 ";
        while (gbk.size() < size)
            gbk += "\\'d6\\'d0";
        // The escapes form one run in one paragraph, so as in the first row the line is cut and
        // reading does not stop early.
        QTest::newRow("one run of code-page bytes") << gbk + "}" << false;
    }
    void hugeInputIsReadOnlyToItsBound()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(bool, stops);
        const RtfLimits limits{kPaneMaxChars, kPaneLineChars, kPaneMaxLines};
        const auto document =
            ReadRtf(std::string_view(rtf.constData(), static_cast<std::size_t>(rtf.size())), TestDecode, limits);
        QVERIFY(document);
        const QString text = q(document->plainText());
        // The extra character allows for the "…" mark added after the budget.
        QVERIFY2(static_cast<std::size_t>(text.size()) <= kPaneMaxChars + 1, qPrintable(QString::number(text.size())));
        QVERIFY(static_cast<std::size_t>(text.count('\n')) < kPaneMaxLines);
        QVERIFY(text.endsWith("…"));
        QCOMPARE(document->stoppedAt.has_value(), stops);
        // Where reading stops early, it must do so within the first 256 KiB of the 8 MiB.
        if (stops)
            QVERIFY2(*document->stoppedAt < 256 * 1024, qPrintable(QString::number(*document->stoppedAt)));
    }

    // The note above a notice whose end is not shown.
    void noticeNote_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<bool>("longer");
        QTest::addColumn<QString>("note");
        const QByteArray small = R"({\rtf1 公告 {\b 正文}\par})";
        QByteArray paragraphs = "{\\rtf1 ";
        while (paragraphs.size() < 64 * 1024)
            paragraphs += "abcdefg\\par ";
        QByteArray lines;
        while (lines.size() < 64 * 1024)
            lines += "abcdefg\r\n";
        // The expected KB counts are whole numbers rounded down but at least 1: a start of a few
        // bytes gives 1, and 9000 bytes gives 8.
        QTest::newRow("whole") << small << false << "";
        QTest::newRow("the file goes on") << small << true << "公告过长，只显示了前 1 KB。";
        // Only kNoticeMaxBytes is taken, and the note expects that bound to be 1024 KB.
        QTest::newRow("more than the bound is never read")
            << "{\\rtf1 a{\\pict " + QByteArray(2 * kNoticeMaxBytes, '0') + "}b}" << false
            << "公告过长，只显示了前 1024 KB。";
        // 1000 paragraphs of 12 bytes after the 7 of the header, and one byte more.
        QTest::newRow("more paragraphs than the pane shows") << paragraphs + "}" << false
                                                             << "公告过长，只显示了前 11 KB。";
        // Cutting a line does not stop reading, so the notice counts as whole and has no note.
        QTest::newRow("a long paragraph is cut where it is, no note")
            << "{\\rtf1 " + QByteArray(64 * 1024, 'x') + "\\par end}" << false << "";
        QTest::newRow("plain text, whole") << QByteArray("本期公告：系统维护") << false << "";
        // 1000 lines of 9 bytes.
        QTest::newRow("plain text past the pane's bound") << lines << false << "公告过长，只显示了前 8 KB。";
    }
    void noticeNote()
    {
        QFETCH(QByteArray, start);
        QFETCH(bool, longer);
        QFETCH(QString, note);
        // longer says the file goes on past the given bytes, and that alone brings the note even
        // when the start is read whole.
        const NoticeView view =
            ReadNotice(std::string_view(start.constData(), static_cast<std::size_t>(start.size())), longer, TestDecode);
        QCOMPARE(q(view.note), note);
        // Even a cut notice must show something.
        QVERIFY(!view.runs.empty());
        QString shown;
        for (const auto& run : view.runs)
            shown += q(run.text);
        // As with the pane limits, the shown text may be one "…" longer than kPaneMaxChars.
        QVERIFY(static_cast<std::size_t>(shown.size()) <= kPaneMaxChars + 1);
        // Text that is not RTF is also broken at CR LF, and no "\r" may reach the pane.
        QVERIFY(!shown.contains('\r'));
    }

private:
    // Shared by the data-driven slots whose tables hold the columns "rtf" and "expected".
    void checkPlainText()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, expected);
        QCOMPARE(PlainText(rtf), expected);
    }
};

// No QApplication is built: the tests need only QObject slots and codecs.
QTEST_APPLESS_MAIN(TestRtfReader)
#include "TestRtfReader.moc"
