#include "RtfReader.h"

#include "TextUtil.h"
#include "Utf8.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <map>

namespace qinglan {
namespace {

constexpr int kDefaultHalfPoints = 24;
constexpr int kMaxHalfPoints = 3276; // 1638 pt, the largest size Word writes
constexpr int kDefaultCodePage = 1252;
constexpr int kUtf8CodePage = 65001;
// Deeper groups are read as skipped content: a hostile notice must not make us hold millions of
// saved states, and no real document nests anywhere near this.
constexpr std::size_t kMaxDepth = 512;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

enum class Destination
{
    Text,
    Skip,
    FontTable,
    ColourTable
};

// What a group saves on '{' and gets back on '}'.
struct State
{
    Destination destination = Destination::Text;
    bool bold = false, italic = false, underline = false, hidden = false;
    int halfPoints = kDefaultHalfPoints;
    int colourIndex = 0; // \cf0 is the automatic colour
    int font = -1;       // -1: the document's default font (\deffN)
    int fontEntry = -1;  // the font being described inside the font table
    int ucSkip = 1;      // fallback characters after \uN
};

struct FontInfo
{
    int charsetCodePage = 0; // from \fcharsetN; 0 = none known
    int codePage = 0;        // from \cpgN, which wins over the charset
};

// Destinations we never show. Groups marked with \* are skipped whatever their name; these are
// the ones older writers emit without the mark, plus a few whose content would only confuse.
bool IsSkippedDestination(std::string_view word)
{
    // clang-format off
    static constexpr std::string_view kSkipped[] = {
        "aftncn", "aftnsep", "aftnsepc", "annotation", "atnauthor", "atndate", "atnicn", "atnid",
        "atnparent", "atnref", "atntime", "atrfend", "atrfstart", "author", "bkmkend", "bkmkstart",
        "blipuid", "buptim", "category", "colorschememapping", "comment", "company", "creatim",
        "datafield", "datastore", "defchp", "defpap", "do", "doccomm", "docvar", "falt", "fchars",
        "ffdeftext", "ffformat", "ffhelptext", "ffname", "ffstattext", "file", "filetbl", "fldinst",
        "footer", "footerf", "footerl", "footerr", "footnote", "formfield", "ftncn", "ftnsep",
        "ftnsepc", "generator", "header", "headerf", "headerl", "headerr", "hlinkbase", "info",
        "keycode", "keywords", "latentstyles", "lchars", "listoverridetable", "listpicture",
        "listtable", "manager", "mmathPr", "nonshppict", "object", "objdata", "operator", "panose",
        "pgdsctbl", "pict", "pn", "pntxta", "pntxtb", "printim", "private", "protusertbl", "revtbl",
        "revtim", "rsidtbl", "shp", "shppict", "stylesheet", "subject", "tc", "template",
        "themedata", "title", "txe", "userprops", "wgrffmtfilter", "xe", "xmlnstbl", "xmlopen",
    };
    // clang-format on
    return std::find(std::begin(kSkipped), std::end(kSkipped), word) != std::end(kSkipped);
}

// Control words that stand for text. \line is a soft break in Word, but the window shows it as a
// paragraph end: our runs never carry U+2028.
std::string_view SpecialText(std::string_view word)
{
    struct Special
    {
        std::string_view word, text;
    };
    static constexpr Special kSpecials[] = {
        {"par", "\n"},         {"line", "\n"},        {"sect", "\n"},     {"page", "\n"},
        {"row", "\n"},         {"nestrow", "\n"},     {"tab", "\t"},      {"cell", "\t"},
        {"nestcell", "\t"},    {"emdash", "—"},       {"endash", "–"},    {"emspace", "\u2003"},
        {"enspace", "\u2002"}, {"qmspace", "\u2005"}, {"bullet", "•"},    {"lquote", "‘"},
        {"rquote", "’"},       {"ldblquote", "“"},    {"rdblquote", "”"},
    };
    for (const auto& special : kSpecials) {
        if (special.word == word)
            return special.text;
    }
    return {};
}

bool IsUnderlineOn(std::string_view word)
{
    // clang-format off
    static constexpr std::string_view kKinds[] = {
        "ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth", "ulthd",
        "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave",
    };
    // clang-format on
    return std::find(std::begin(kKinds), std::end(kKinds), word) != std::end(kKinds);
}

// The Windows code page behind a font's \fcharsetN; 0 when the charset says nothing (1 = default).
int CharsetCodePage(int charset)
{
    switch (charset) {
    case 0:
        return 1252;
    case 2:
        return 1252; // Symbol fonts: a Latin look-alike beats a broken double-byte lead
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return 0;
    }
}

// Whether a byte opens a two-byte character. Writers put a trail byte below 0x80 as a plain
// character ("\'81@" for 丂), and a trail '\\', '{' or '}' as a control symbol, so the reader has
// to know that the next byte belongs to the lead.
bool IsLeadByte(int codePage, unsigned char b)
{
    switch (codePage) {
    case 932:
        return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950:
        return b >= 0x81 && b <= 0xFE;
    case 1361:
        return (b >= 0x84 && b <= 0xD3) || (b >= 0xD8 && b <= 0xF9);
    default:
        return false;
    }
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr std::string_view kEllipsis = "…";

bool EndsWithEllipsis(const std::string& text)
{
    return text.size() >= kEllipsis.size() && std::string_view(text).substr(text.size() - kEllipsis.size()) == kEllipsis;
}

class Reader
{
public:
    Reader(std::string_view rtf, const CodePageDecoder& decode, const RtfLimits& limits)
        : m_rtf(rtf), m_decode(decode), m_limits(limits)
    {
    }

    RtfDocument read(std::size_t start)
    {
        m_pos = start;
        while (m_pos < m_rtf.size() && !m_stopped) {
            const char c = m_rtf[m_pos++];
            switch (c) {
            case '{':
                openGroup();
                break;
            case '}':
                if (!closeGroup())
                    return std::move(m_document); // whatever follows the document is not ours
                break;
            case '\\':
                escape();
                break;
            case '\r':
            case '\n':
                break; // line ends in the source carry no meaning
            default:
                if (!swallowed())
                    textByte(static_cast<unsigned char>(c));
                break;
            }
        }
        if (m_stopped) {
            m_document.stoppedAt = m_pos;
            return std::move(m_document);
        }
        // Cut short: keep what was read.
        if (!m_stack.empty())
            settle();
        return std::move(m_document);
    }

    // Plain text under the same limits, as one run of the default format; "\r\n" is one break.
    RtfDocument readPlain()
    {
        m_stack.emplace_back();
        while (m_pos < m_rtf.size()) {
            const auto newline = m_rtf.find('\n', m_pos);
            const std::size_t end = newline == std::string_view::npos ? m_rtf.size() : newline + 1;
            std::string_view line = m_rtf.substr(m_pos, end - m_pos);
            m_pos = end;
            if (line.ends_with("\r\n")) {
                line.remove_suffix(2);
                emit(line);
                emit("\n");
            } else {
                emit(line);
            }
            if (m_stopped) {
                m_document.stoppedAt = m_pos;
                break;
            }
        }
        return std::move(m_document);
    }

private:
    State& state() { return m_stack.back(); }
    const State& state() const { return m_stack.back(); }

    bool skipping() const { return m_overflow > 0 || state().destination == Destination::Skip; }

    // A token is dropped inside skipped destinations and while the fallback of a \uN is skipped;
    // every character, \'hh and control word counts once towards that fallback.
    bool swallowed()
    {
        if (skipping())
            return true;
        if (m_fallbackLeft > 0) {
            --m_fallbackLeft;
            return true;
        }
        return false;
    }

    void openGroup()
    {
        if (!m_stack.empty())
            settle();
        m_fallbackLeft = 0;
        if (m_stack.size() >= kMaxDepth) {
            ++m_overflow;
            return;
        }
        const State inner = m_stack.empty() ? State{} : m_stack.back();
        m_stack.push_back(inner);
    }

    // False once the outermost group has closed.
    bool closeGroup()
    {
        settle();
        m_fallbackLeft = 0;
        if (m_overflow > 0) {
            --m_overflow;
            return true;
        }
        m_stack.pop_back();
        return !m_stack.empty();
    }

    void escape()
    {
        if (m_pos >= m_rtf.size())
            return;
        if (IsLetter(m_rtf[m_pos])) {
            controlWord();
            return;
        }
        const char symbol = m_rtf[m_pos++];
        switch (symbol) {
        case '\'': {
            if (m_pos + 2 > m_rtf.size()) {
                m_pos = m_rtf.size(); // cut short inside the escape
                return;
            }
            const int high = HexDigitValue(m_rtf[m_pos]);
            const int low = HexDigitValue(m_rtf[m_pos + 1]);
            if (high < 0 || low < 0)
                return;
            m_pos += 2;
            if (!swallowed())
                textByte(static_cast<unsigned char>(high * 16 + low));
            return;
        }
        case '*':
            // "Skip this group unless you know the destination that follows" – we know none of them.
            if (m_overflow == 0)
                state().destination = Destination::Skip;
            return;
        case '\\':
        case '{':
        case '}':
            if (!swallowed())
                textByte(static_cast<unsigned char>(symbol));
            return;
        default:
            break;
        }
        flushBytes();
        if (swallowed())
            return;
        switch (symbol) {
        case '~':
            emit("\u00A0");
            break;
        case '_':
            emit("\u2011");
            break;
        case '\r':
        case '\n': // a backslash before a line end is \par
            emit("\n");
            break;
        case '\t':
            emit("\t");
            break;
        default:
            break; // \- optional hyphen and the index symbols show nothing
        }
    }

    void controlWord()
    {
        const std::size_t begin = m_pos;
        while (m_pos < m_rtf.size() && IsLetter(m_rtf[m_pos]))
            ++m_pos;
        const std::string_view word = m_rtf.substr(begin, m_pos - begin);

        std::optional<int> param;
        bool negative = false;
        if (m_pos + 1 < m_rtf.size() && m_rtf[m_pos] == '-' && IsDigit(m_rtf[m_pos + 1])) {
            negative = true;
            ++m_pos;
        }
        if (m_pos < m_rtf.size() && IsDigit(m_rtf[m_pos])) {
            long long value = 0;
            while (m_pos < m_rtf.size() && IsDigit(m_rtf[m_pos])) {
                if (value <= INT_MAX)
                    value = value * 10 + (m_rtf[m_pos] - '0');
                ++m_pos;
            }
            value = std::min<long long>(value, INT_MAX);
            param = static_cast<int>(negative ? -value : value);
        }
        if (m_pos < m_rtf.size() && m_rtf[m_pos] == ' ')
            ++m_pos; // the delimiter belongs to the word

        if (word == "bin") {
            // Raw bytes follow, braces and backslashes included: step over them wherever we are.
            const std::size_t length = static_cast<std::size_t>(std::max(param.value_or(0), 0));
            m_pos += std::min(length, m_rtf.size() - m_pos);
            return;
        }
        flushBytes();
        if (swallowed())
            return;
        apply(word, param);
    }

    void apply(std::string_view word, std::optional<int> param)
    {
        State& st = state();
        if (IsSkippedDestination(word)) {
            st.destination = Destination::Skip;
            return;
        }
        if (word == "fonttbl") {
            st.destination = Destination::FontTable;
            return;
        }
        if (word == "colortbl") {
            st.destination = Destination::ColourTable;
            m_colours.clear();
            m_colour.reset();
            return;
        }

        switch (st.destination) {
        case Destination::FontTable:
            if (word == "f" && param)
                st.fontEntry = *param;
            else if (word == "fcharset" && param && st.fontEntry >= 0)
                m_fonts[st.fontEntry].charsetCodePage = CharsetCodePage(*param);
            else if (word == "cpg" && param && st.fontEntry >= 0)
                m_fonts[st.fontEntry].codePage = std::max(*param, 0);
            return;
        case Destination::ColourTable:
            if (param && (word == "red" || word == "green" || word == "blue")) {
                if (!m_colour)
                    m_colour.emplace();
                const int value = std::clamp(*param, 0, 255);
                (word == "red" ? m_colour->red : word == "green" ? m_colour->green : m_colour->blue) = value;
            }
            return;
        case Destination::Skip:
            return;
        case Destination::Text:
            break;
        }

        const bool on = !param || *param != 0;
        if (const std::string_view text = SpecialText(word); !text.empty()) {
            emit(text);
        } else if (word == "u") {
            if (param)
                unicode(*param < 0 ? *param + 65536 : *param);
            m_fallbackLeft = st.ucSkip;
        } else if (word == "uc") {
            st.ucSkip = std::max(param.value_or(1), 0);
        } else if (word == "b") {
            st.bold = on;
        } else if (word == "i") {
            st.italic = on;
        } else if (IsUnderlineOn(word)) {
            st.underline = on;
        } else if (word == "ulnone") {
            st.underline = false;
        } else if (word == "v") {
            st.hidden = on;
        } else if (word == "fs") {
            st.halfPoints = param && *param > 0 ? std::min(*param, kMaxHalfPoints) : kDefaultHalfPoints;
        } else if (word == "cf") {
            st.colourIndex = param.value_or(0);
        } else if (word == "f") {
            if (param)
                st.font = *param;
        } else if (word == "plain") {
            const State reset;
            st.bold = reset.bold;
            st.italic = reset.italic;
            st.underline = reset.underline;
            st.hidden = reset.hidden;
            st.halfPoints = reset.halfPoints;
            st.colourIndex = reset.colourIndex;
            st.font = reset.font;
        } else if (word == "ansicpg") {
            if (param && *param > 0)
                m_documentCodePage = *param;
        } else if (word == "ansi") {
            m_documentCodePage = 1252;
        } else if (word == "mac") {
            m_documentCodePage = 10000;
        } else if (word == "pc") {
            m_documentCodePage = 437;
        } else if (word == "pca") {
            m_documentCodePage = 850;
        } else if (word == "deff") {
            if (param)
                m_defaultFont = *param;
        }
    }

    void unicode(int unit)
    {
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            settleSurrogate();
            m_highSurrogate = unit;
            return;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (m_highSurrogate == 0) {
                emit(kReplacement);
                return;
            }
            const char32_t cp = 0x10000 + ((static_cast<char32_t>(m_highSurrogate) - 0xD800) << 10) +
                                (static_cast<char32_t>(unit) - 0xDC00);
            m_highSurrogate = 0;
            emitCodePoint(cp);
            return;
        }
        if (unit < 0x20 && unit != '\t')
            return; // control characters have no place in the text, as with plain bytes
        emitCodePoint(unit > 0x10FFFF ? 0xFFFD : static_cast<char32_t>(unit));
    }

    // One byte of text: a plain character, a \'hh or an escaped \\ \{ \}.
    void textByte(unsigned char b)
    {
        if (m_needTrail) {
            m_needTrail = false;
            if (b >= 0x30) {
                m_bytes += static_cast<char>(b);
                return;
            }
            flushBytes();
        }
        switch (state().destination) {
        case Destination::ColourTable:
            if (b == ';') {
                m_colours.push_back(m_colour);
                m_colour.reset();
            }
            return;
        case Destination::Text:
            break;
        default:
            return; // font names are not shown
        }
        if (b >= 0x80) {
            m_bytes += static_cast<char>(b);
            m_needTrail = IsLeadByte(codePage(), b);
            return;
        }
        flushBytes();
        if (b == '\t')
            emit("\t");
        else if (b >= 0x20)
            emit(std::string(1, static_cast<char>(b)));
    }

    int codePage() const
    {
        const int font = state().font >= 0 ? state().font : m_defaultFont;
        if (const auto found = m_fonts.find(font); found != m_fonts.end()) {
            if (found->second.codePage > 0)
                return found->second.codePage;
            if (found->second.charsetCodePage > 0)
                return found->second.charsetCodePage;
        }
        return m_documentCodePage;
    }

    // Decodes the collected code-page bytes as one piece. Called before anything that could change
    // the code page or the format, so the bytes are read in the state they were written in.
    void flushBytes()
    {
        m_needTrail = false;
        if (m_bytes.empty())
            return;
        const std::string bytes = std::move(m_bytes);
        m_bytes.clear();
        const int cp = codePage();
        if (cp == kUtf8CodePage) {
            std::string text;
            for (std::size_t pos = 0; pos < bytes.size();)
                AppendUtf8(text, NextCodePoint(bytes, pos));
            emit(text);
        } else if (m_decode) {
            emit(m_decode(bytes, cp));
        } else {
            for (std::size_t i = 0; i < bytes.size(); ++i)
                emit(kReplacement);
        }
    }

    // A high surrogate with no low one after it shows as U+FFFD.
    void settleSurrogate()
    {
        if (m_highSurrogate == 0)
            return;
        m_highSurrogate = 0;
        emit(kReplacement);
    }

    void settle()
    {
        flushBytes();
        settleSurrogate();
    }

    void emitCodePoint(char32_t cp)
    {
        std::string text;
        AppendUtf8(text, cp);
        emit(text);
    }

    void emit(std::string_view text)
    {
        const State& st = state();
        if (text.empty() || st.destination != Destination::Text || st.hidden || m_overflow > 0 || m_stopped)
            return;
        settleSurrogate();

        std::optional<RtfColour> colour;
        if (st.colourIndex >= 0 && static_cast<std::size_t>(st.colourIndex) < m_colours.size())
            colour = m_colours[static_cast<std::size_t>(st.colourIndex)];

        // The run is found or started with the first character kept, so that nothing cut leaves
        // an empty run behind.
        std::string* out = nullptr;
        const auto target = [&]() -> std::string& {
            if (!out)
                out = &runFor(st, colour).text;
            return *out;
        };
        for (std::size_t pos = 0; pos < text.size();) {
            const std::size_t begin = pos;
            const char32_t cp = NextCodePoint(text, pos);
            // Line and paragraph separators become "\n", so that the window sees one kind of break.
            const bool lineEnd = cp == U'\n' || cp == 0x2028 || cp == 0x2029;
            if (lineEnd) {
                if (m_shown >= m_limits.maxChars || m_lines + 1 >= m_limits.maxLines) {
                    // Nothing is lost yet: the reading stops at the next character, if one comes.
                    m_full = true;
                    continue;
                }
                target() += '\n';
                ++m_shown;
                ++m_lines;
                m_lineShown = 0;
                m_lineCut = false;
                continue;
            }
            if (m_full || m_shown >= m_limits.maxChars) {
                stop();
                return;
            }
            if (m_lineCut)
                continue;
            if (m_lineShown >= m_limits.lineChars) {
                target() += kEllipsis;
                ++m_shown;
                m_lineCut = true;
                continue;
            }
            target().append(text.substr(begin, pos - begin));
            ++m_shown;
            ++m_lineShown;
        }
    }

    RtfRun& runFor(const State& st, const std::optional<RtfColour>& colour)
    {
        auto& runs = m_document.runs;
        if (runs.empty() || runs.back().bold != st.bold || runs.back().italic != st.italic ||
            runs.back().underline != st.underline || runs.back().halfPoints != st.halfPoints ||
            runs.back().colour != colour) {
            RtfRun run;
            run.bold = st.bold;
            run.italic = st.italic;
            run.underline = st.underline;
            run.halfPoints = st.halfPoints;
            run.colour = colour;
            runs.push_back(std::move(run));
        }
        return runs.back();
    }

    // The limits are reached and more text follows: the rest is left unread.
    void stop()
    {
        m_stopped = true;
        auto& runs = m_document.runs;
        if (!runs.empty() && !EndsWithEllipsis(runs.back().text))
            runs.back().text += kEllipsis;
    }

    std::string_view m_rtf;
    std::size_t m_pos = 0;
    const CodePageDecoder& m_decode;
    const RtfLimits m_limits;
    RtfDocument m_document;

    std::size_t m_shown = 0;     // characters kept, paragraph ends and cut marks included
    std::size_t m_lines = 0;     // paragraph ends kept
    std::size_t m_lineShown = 0; // characters kept of the paragraph being read
    bool m_lineCut = false;      // the paragraph being read has had its "…"
    bool m_full = false;         // no further paragraph fits
    bool m_stopped = false;

    std::vector<State> m_stack;
    std::size_t m_overflow = 0; // groups opened beyond kMaxDepth and not yet closed
    int m_fallbackLeft = 0;     // characters after \uN still to skip

    std::string m_bytes; // code-page bytes waiting to be decoded together
    bool m_needTrail = false;
    int m_highSurrogate = 0;

    int m_documentCodePage = kDefaultCodePage;
    int m_defaultFont = -1;
    std::map<int, FontInfo> m_fonts;
    std::vector<std::optional<RtfColour>> m_colours; // entry 0 is usually the automatic colour
    std::optional<RtfColour> m_colour;               // the colour table entry being read
};

} // namespace

std::string RtfDocument::plainText() const
{
    std::string text;
    for (const auto& run : runs)
        text += run.text;
    return text;
}

RtfDocument ReadPlainText(std::string_view text, const RtfLimits& limits)
{
    return Reader(text, CodePageDecoder(), limits).readPlain();
}

Result<RtfDocument> ReadRtf(std::string_view rtf, const CodePageDecoder& decode, const RtfLimits& limits)
{
    // A byte order mark or blank lines before the document are harmless; anything else is not RTF.
    std::size_t start = rtf.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (start < rtf.size() &&
           (rtf[start] == ' ' || rtf[start] == '\t' || rtf[start] == '\r' || rtf[start] == '\n'))
        ++start;
    if (!rtf.substr(start).starts_with("{\\rtf"))
        return Error{"公告不是 RTF 文档：开头应为“{\\rtf”"};
    return Reader(rtf, decode, limits).read(start);
}

} // namespace qinglan
