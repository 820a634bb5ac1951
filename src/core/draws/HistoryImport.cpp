#include "HistoryImport.h"

#include "DrawSchedule.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iconv.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

namespace qinglan {
namespace {

constexpr std::size_t kLinesPerProgress = 4096;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

unsigned DigitsValue(std::string_view text)
{
    unsigned value = 0;
    for (const char c : text)
        value = value * 10 + static_cast<unsigned>(c - '0');
    return value;
}

std::string Padded(unsigned value, int width)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*u", width, value);
    return buffer;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (end - p <= extra)
            return false;
        if (p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i <= extra; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        }
        p += extra + 1;
    }
    return true;
}

// GB18030 to UTF-8 through the C library's converter, one piece of a file at a time: a line
// break is never part of a GB18030 character, so the lines of a file decode one by one and no
// decoded copy of the whole file is made.
class Gb18030Decoder
{
public:
    Gb18030Decoder() : m_converter(iconv_open("UTF-8", "GB18030")) {}
    ~Gb18030Decoder()
    {
        if (m_converter != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_converter);
    }
    Gb18030Decoder(const Gb18030Decoder&) = delete;
    Gb18030Decoder& operator=(const Gb18030Decoder&) = delete;

    // The bytes decoded into `out` (its room reused); false when they are not GB18030 or are cut
    // off within a character.
    bool decode(std::string_view bytes, std::string& out)
    {
        if (m_converter == reinterpret_cast<iconv_t>(-1))
            return false;
        iconv(m_converter, nullptr, nullptr, nullptr, nullptr);
        out.resize(bytes.size() * 3 / 2 + 16);
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size();
        std::size_t written = 0;
        while (inLeft > 0) {
            char* outPtr = out.data() + written;
            std::size_t outLeft = out.size() - written;
            const std::size_t result = iconv(m_converter, &in, &inLeft, &outPtr, &outLeft);
            written = out.size() - outLeft;
            if (result != static_cast<std::size_t>(-1))
                continue;
            if (errno == E2BIG) {
                out.resize(out.size() + inLeft * 2 + 16);
                continue;
            }
            return false; // EILSEQ or EINVAL: not GB18030, or cut off in a character
        }
        out.resize(written);
        return true;
    }

private:
    iconv_t m_converter;
};

// What parts the columns of a line: blanks, commas, semicolons, the quotes around a spreadsheet's
// fields and the '=' of its ="23064", and their full-width forms in Chinese text. Returns the
// separator's length in bytes at `i`, 0 when there is none.
std::size_t SeparatorAt(std::string_view line, std::size_t i)
{
    const char c = line[i];
    if (c == ',' || c == '\t' || c == ' ' || c == ';' || c == '"' || c == '\'' || c == '=')
        return 1;
    static constexpr std::array<std::string_view, 4> kWide = {"，", "；", "　", "、"};
    for (const std::string_view wide : kWide) {
        if (line.substr(i, wide.size()) == wide)
            return wide.size();
    }
    return 0;
}

// Columns beyond this many are not looked at.
constexpr std::size_t kMaxColumns = 64;
using Columns = std::array<std::string_view, kMaxColumns>;

std::size_t SplitColumns(std::string_view line, Columns& columns)
{
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < line.size() && count < columns.size()) {
        while (i < line.size()) {
            const std::size_t separator = SeparatorAt(line, i);
            if (separator == 0)
                break;
            i += separator;
        }
        const std::size_t start = i;
        while (i < line.size() && SeparatorAt(line, i) == 0)
            ++i;
        if (i > start)
            columns[count++] = line.substr(start, i - start);
    }
    return count;
}

// 第20190417024期 and 20190417024期 name the period 20190417024.
std::string_view WithoutPeriodWords(std::string_view column)
{
    constexpr std::string_view kBefore = "第";
    constexpr std::string_view kAfter = "期";
    if (column.starts_with(kBefore))
        column.remove_prefix(kBefore.size());
    if (column.ends_with(kAfter))
        column.remove_suffix(kAfter.size());
    return column;
}

// yyyy-MM-dd or yyyy/MM/dd
bool IsWrittenDate(std::string_view column)
{
    return column.size() == 10 && (column[4] == '-' || column[4] == '/') && column[7] == column[4] &&
           AllDigits(column.substr(0, 4)) && AllDigits(column.substr(5, 2)) && AllDigits(column.substr(8, 2));
}

// A column that is passed over: a time, or a date that is not followed by a serial.
bool IsTimeOrDate(std::string_view column)
{
    return column.find(':') != std::string_view::npos || IsWrittenDate(column);
}

struct LineRead
{
    std::uint32_t code = 0;
    std::uint32_t number = 0;
    std::string problem; // why the line is bad; empty when it reads
};

LineRead ReadPeriod(std::string_view year, std::string_view month, std::string_view day,
                    std::string_view serial)
{
    LineRead read;
    const unsigned y = DigitsValue(year);
    const unsigned m = DigitsValue(month);
    const unsigned d = DigitsValue(day);
    const unsigned n = DigitsValue(serial);
    if (y < 2000 || y > 2099) {
        read.problem = "期号的年份不在 2000–2099 之间";
        return read;
    }
    const std::chrono::year_month_day date{std::chrono::year(static_cast<int>(y)), std::chrono::month(m),
                                           std::chrono::day(d)};
    if (!date.ok()) {
        read.problem = "期号的日期不存在";
        return read;
    }
    if (n < 1 || n > 120) {
        read.problem = "期号的序号不在 001–120 之间";
        return read;
    }
    read.code = ((y % 100) * 10000 + m * 100 + d) * 1000 + n;
    return read;
}

// Columns [first, last] of a line and what they read as.
struct Found
{
    std::size_t first = 0;
    std::size_t last = 0;
    LineRead read;
};

// The period that starts at column i: one column (20190417-024, 20190417024, 190417024, each
// possibly inside 第…期), or a date and a three-digit serial (2019-04-17 024, 2019/04/17 024,
// 20190417 024). Nothing when the columns there do not have a period's shape.
std::optional<Found> PeriodAt(const Columns& columns, std::size_t count, std::size_t i)
{
    const std::string_view c = WithoutPeriodWords(columns[i]);
    Found found{i, i, {}};
    if (c.size() == 12 && c[8] == '-' && AllDigits(c.substr(0, 8)) && AllDigits(c.substr(9))) {
        found.read = ReadPeriod(c.substr(0, 4), c.substr(4, 2), c.substr(6, 2), c.substr(9));
        return found;
    }
    if (c.size() == 11 && AllDigits(c)) {
        found.read = ReadPeriod(c.substr(0, 4), c.substr(4, 2), c.substr(6, 2), c.substr(8));
        return found;
    }
    if (c.size() == 9 && AllDigits(c)) {
        const std::string year = "20" + std::string(c.substr(0, 2));
        found.read = ReadPeriod(year, c.substr(2, 2), c.substr(4, 2), c.substr(6));
        return found;
    }
    if (i + 1 >= count)
        return std::nullopt;
    const std::string_view serial = WithoutPeriodWords(columns[i + 1]);
    if (serial.size() != 3 || !AllDigits(serial))
        return std::nullopt;
    const std::string_view date = columns[i];
    found.last = i + 1;
    if (IsWrittenDate(date)) {
        found.read = ReadPeriod(date.substr(0, 4), date.substr(5, 2), date.substr(8, 2), serial);
        return found;
    }
    if (date.size() == 8 && AllDigits(date)) {
        found.read = ReadPeriod(date.substr(0, 4), date.substr(4, 2), date.substr(6, 2), serial);
        return found;
    }
    return std::nullopt;
}

// The draw number that starts at column i: five digits (23064), five digits joined by one mark
// (2-3-0-6-4, 2|3|0|6|4), or five columns of one digit each (2,3,0,6,4 and 2 3 0 6 4). `end` is
// where the columns that may take part end.
std::optional<Found> NumberAt(const Columns& columns, std::size_t end, std::size_t i)
{
    const std::string_view c = columns[i];
    if (c.size() == 5 && AllDigits(c))
        return Found{i, i, {0, DigitsValue(c), {}}};
    if (c.size() == 9 && (c[1] == '-' || c[1] == '|')) {
        std::uint32_t number = 0;
        for (std::size_t k = 0; k < 9; ++k) {
            if (k % 2 == 0 ? !IsDigit(c[k]) : c[k] != c[1])
                return std::nullopt;
            if (k % 2 == 0)
                number = number * 10 + static_cast<std::uint32_t>(c[k] - '0');
        }
        return Found{i, i, {0, number, {}}};
    }
    if (i + 5 > end)
        return std::nullopt;
    std::uint32_t number = 0;
    for (std::size_t k = i; k < i + 5; ++k) {
        if (columns[k].size() != 1 || !IsDigit(columns[k][0]))
            return std::nullopt;
        number = number * 10 + static_cast<std::uint32_t>(columns[k][0] - '0');
    }
    return Found{i, i + 4, {0, number, {}}};
}

// Why a side of the period gives no draw number.
enum class NumberMissing : std::uint8_t
{
    Absent,     // nothing but dates and times stand there
    NotFive,    // something stands there, but not five digits
    FourDigits, // four digits stand there, most likely a number that lost its leading zero
};

// The side after the period, from column `next` on, when no draw number stands there.
NumberMissing MissingAfter(const Columns& columns, std::size_t count, std::size_t next)
{
    while (next < count && IsTimeOrDate(columns[next]))
        ++next;
    if (next >= count)
        return NumberMissing::Absent;
    // Four digits, or four columns of one digit each.
    std::size_t singles = 0;
    while (next + singles < count && columns[next + singles].size() == 1 && IsDigit(columns[next + singles][0]))
        ++singles;
    return singles == 4 || (columns[next].size() == 4 && AllDigits(columns[next])) ? NumberMissing::FourDigits
                                                                                   : NumberMissing::NotFive;
}

// The side before the period, the columns before `first`, when no draw number stands there.
NumberMissing MissingBefore(const Columns& columns, std::size_t first)
{
    std::size_t last = first;
    while (last > 0 && IsTimeOrDate(columns[last - 1]))
        --last;
    if (last == 0)
        return NumberMissing::Absent;
    const std::string_view c = columns[last - 1];
    return c.size() == 4 && AllDigits(c) ? NumberMissing::FourDigits : NumberMissing::NotFive;
}

const char* MissingReason(NumberMissing missing)
{
    return missing == NumberMissing::Absent ? "缺少开奖号" : "开奖号不是五位数字";
}

// What one line gives. A line reads when exactly one period and exactly one draw number can be
// read on it, wherever they stand; columns of other kinds (a row number, a date, a time, a sum)
// are passed over. Two numbers are never a guess, with one exception the file settles: one number
// before the period and one after (a row number of five digits before the period, say) are taken
// on the side where the file's other lines have their number. The file settles a line with one
// number too: standing on the side where the others have none, it is not the draw's number but
// another column (10003,2019-04-17,00:25,20190417-005,2306 is row 10003 of a draw that lost its
// leading zero), and the line is bad.
struct LineScan
{
    LineRead read;
    bool hasPeriodShape = false; // something on the line looks like a period, good or bad
    bool numberAfter = true;     // where the number stood, for the file's count
    bool twoSides = false;       // one number before the period and one after: the file decides
    std::uint32_t before = 0;
    std::uint32_t after = 0;
    bool fourDigits = false; // the number's column has four digits
    // With one number on one side only: what the other side would give as the draw number, for a
    // file whose other lines have their number there (a row number of five digits before the
    // period of a draw that lost its leading zero, say).
    NumberMissing otherSide = NumberMissing::Absent;
};

LineScan ScanLine(std::string_view line)
{
    Columns columns;
    const std::size_t count = SplitColumns(line, columns);
    LineScan scan;

    std::optional<Found> period;
    std::optional<Found> badPeriod;
    bool twoPeriods = false;
    for (std::size_t i = 0; i < count; ++i) {
        auto found = PeriodAt(columns, count, i);
        if (!found)
            continue;
        scan.hasPeriodShape = true;
        if (!found->read.problem.empty()) {
            if (!badPeriod)
                badPeriod = std::move(found);
            continue;
        }
        if (period && period->read.code != found->read.code)
            twoPeriods = true;
        if (!period)
            period = found;
        i = found->last;
    }
    if (twoPeriods) {
        scan.read.problem = "一行有两个期号";
        return scan;
    }
    if (!period) {
        scan.read.problem = badPeriod ? badPeriod->read.problem : std::string("期号无法识别");
        return scan;
    }

    // The numbers, in the columns the period does not take.
    std::optional<Found> before;
    std::optional<Found> after;
    int beforeCount = 0;
    int afterCount = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i >= period->first && i <= period->last)
            continue;
        const std::size_t end = i < period->first ? period->first : count;
        const auto found = NumberAt(columns, end, i);
        if (!found)
            continue;
        if (i < period->first) {
            ++beforeCount;
            before = found;
        } else {
            ++afterCount;
            if (!after)
                after = found;
        }
        i = found->last;
    }
    scan.read.code = period->read.code;
    if (beforeCount + afterCount == 0) {
        const NumberMissing missing = MissingAfter(columns, count, period->last + 1);
        scan.read.problem = MissingReason(missing);
        scan.fourDigits = missing == NumberMissing::FourDigits;
        return scan;
    }
    if (beforeCount == 1 && afterCount == 1) {
        scan.twoSides = true;
        scan.before = before->read.number;
        scan.after = after->read.number;
        return scan;
    }
    if (beforeCount + afterCount > 1) {
        scan.read.problem = "一行有两个开奖号";
        return scan;
    }
    scan.numberAfter = afterCount == 1;
    scan.read.number = (after ? after : before)->read.number;
    scan.otherSide = scan.numberAfter ? MissingBefore(columns, period->first)
                                      : MissingAfter(columns, count, period->last + 1);
    return scan;
}

// Where a line's number stood: on a side of its period, or where the file's other lines settled.
enum class NumberSide : std::uint8_t
{
    Settled,
    Before,
    After,
};

// A draw read from a line, in twelve bytes: a file of millions of lines keeps one per line until
// the lines are all read.
class LineDraw
{
public:
    LineDraw(std::uint32_t code, std::uint32_t number, std::uint32_t line, NumberSide side = NumberSide::Settled,
             NumberMissing otherSide = NumberMissing::Absent)
        : code(code), line(line),
          m_packed(number | static_cast<std::uint32_t>(side) << kSideShift |
                   static_cast<std::uint32_t>(otherSide) << kOtherShift)
    {
    }

    std::uint32_t code;
    std::uint32_t line;
    std::uint32_t number() const { return m_packed & kNumberMask; }
    NumberSide side() const { return static_cast<NumberSide>(m_packed >> kSideShift & 3U); }
    // What the other side gives.
    NumberMissing otherSide() const { return static_cast<NumberMissing>(m_packed >> kOtherShift & 3U); }

private:
    // The number, 0 - 99999, takes 17 bits; the side and the other side two each above it.
    static constexpr std::uint32_t kNumberMask = (1U << 17) - 1;
    static constexpr int kSideShift = 17;
    static constexpr int kOtherShift = 19;
    std::uint32_t m_packed;
};

// A line cut to what a message shows of it.
std::string Shown(std::string_view line)
{
    std::size_t characters = 0;
    std::size_t i = 0;
    while (i < line.size() && characters < kBadLineTextShown) {
        const auto c = static_cast<unsigned char>(line[i]);
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++characters;
    }
    if (i >= line.size())
        return std::string(line);
    return std::string(line.substr(0, i)) + "…";
}

constexpr std::string_view kLostZeroHint = "（可能是表格软件去掉了开头的 0）";

// yyMMdd000 of the day of `now`, the first period code of that day; the codes of years past 2099
// (which a file cannot give) are all before a later day.
std::uint32_t TodayCode(LocalTime now)
{
    const int year = static_cast<int>(DateOf(now).year());
    if (year < 2000)
        return 0;
    if (year > 2099)
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(std::stoul(PeriodDayPart(DateOf(now)))) * 1000;
}

// Gathers what the lines (or a JSON file's records) give, then puts the draws in period order and
// names the bad lines.
class DrawCollector
{
public:
    DrawCollector(LocalTime now, std::size_t bytes) : m_now(now), m_today(TodayCode(now))
    {
        m_read.reserve(bytes / 16 + 1);
    }

    void add(std::size_t lineNumber, std::string_view text, LineScan scan, bool record)
    {
        const auto line = static_cast<std::uint32_t>(lineNumber);
        m_records = record;
        m_anyPeriod = m_anyPeriod || scan.hasPeriodShape;
        if (scan.read.problem.empty() && !drawn(scan.read.code)) {
            const ImportedDraw draw{scan.read.code, 0};
            scan.read.problem = "第 " + draw.period() + " 期尚未开奖";
        }
        if (!scan.read.problem.empty()) {
            if (m_bad.size() < kBadLinesNamed)
                m_bad.push_back(
                    {{lineNumber, std::move(scan.read.problem), Shown(text), record}, scan.fourDigits});
            ++m_badCount;
            return;
        }
        if (scan.twoSides) {
            if (m_twoSides.size() < kBadLinesNamed)
                m_twoSidesText.push_back(Shown(text));
            m_twoSides.push_back({scan.read.code, scan.before, scan.after, line, record});
            return;
        }
        const NumberSide side = scan.numberAfter ? NumberSide::After : NumberSide::Before;
        std::size_t& count = scan.numberAfter ? m_numberAfter : m_numberBefore;
        std::vector<std::string>& shown = scan.numberAfter ? m_afterText : m_beforeText;
        if (count++ < kBadLinesNamed)
            shown.push_back(Shown(text));
        m_read.push_back({scan.read.code, scan.read.number, line, side, scan.otherSide});
    }

    HistoryFile finish()
    {
        HistoryFile file;
        file.anyPeriod = m_anyPeriod;
        std::vector<NamedBad> late; // bad lines found once every line is read

        // A line with its one number on the side where the file's other lines have none is bad,
        // with the reason the other side gives. When the lines do not tell, each keeps its number.
        const bool decided = m_numberAfter != m_numberBefore;
        if (decided) {
            const NumberSide wrong = m_numberAfter > m_numberBefore ? NumberSide::Before : NumberSide::After;
            const std::vector<std::string>& shown = wrong == NumberSide::After ? m_afterText : m_beforeText;
            std::size_t k = 0;
            for (const LineDraw& draw : m_read) {
                if (draw.side() != wrong)
                    continue;
                ++m_badCount;
                if (k < shown.size())
                    late.push_back({{draw.line, MissingReason(draw.otherSide()), shown[k], m_records},
                                    draw.otherSide() == NumberMissing::FourDigits});
                ++k;
            }
            std::erase_if(m_read, [wrong](const LineDraw& draw) { return draw.side() == wrong; });
        }

        // A line with a number on each side of its period takes the side the file's other lines
        // use; when they do not tell, it is two numbers.
        for (std::size_t k = 0; k < m_twoSides.size(); ++k) {
            const TwoSides& line = m_twoSides[k];
            if (decided) {
                m_read.push_back(
                    {line.code, m_numberAfter > m_numberBefore ? line.after : line.before, line.line});
            } else {
                ++m_badCount;
                if (k < m_twoSidesText.size())
                    late.push_back({{line.line, "一行有两个开奖号", m_twoSidesText[k], line.record}, false});
            }
        }

        // In period order, each period once; a period the file gives twice with two numbers is a
        // bad line where it comes the second time.
        std::sort(m_read.begin(), m_read.end(), [](const LineDraw& a, const LineDraw& b) {
            return a.code != b.code ? a.code < b.code : a.line < b.line;
        });
        // Only the first kBadLinesNamed by line are named: the list is cut back to them now and
        // then, so that a file of millions of lines giving a period again keeps a few.
        const auto byLine = [](const NamedBad& a, const NamedBad& b) { return a.bad.line < b.bad.line; };
        const auto keepFirst = [&late, &byLine] {
            std::sort(late.begin(), late.end(), byLine);
            if (late.size() > kBadLinesNamed)
                late.erase(late.begin() + static_cast<std::ptrdiff_t>(kBadLinesNamed), late.end());
        };
        file.draws.reserve(m_read.size());
        for (std::size_t k = 0; k < m_read.size();) {
            const LineDraw& kept = m_read[k];
            file.draws.push_back({kept.code, kept.number()});
            std::size_t j = k + 1;
            for (; j < m_read.size() && m_read[j].code == kept.code; ++j) {
                if (m_read[j].number() == kept.number()) {
                    ++file.duplicateLines;
                    continue;
                }
                ++m_badCount;
                if (late.size() >= 4 * kBadLinesNamed)
                    keepFirst();
                const ImportedDraw draw{kept.code, 0};
                late.push_back({{m_read[j].line,
                                 "期号 " + draw.longPeriod() + " 在第 " + std::to_string(kept.line) +
                                     (m_records ? " 条" : " 行") + "已有另一个开奖号",
                                 {},
                                 m_records},
                                false});
            }
            k = j;
        }
        std::vector<LineDraw>().swap(m_read);

        file.badLineCount = m_badCount;
        keepFirst();
        std::size_t l = 0;
        std::size_t p = 0;
        while (file.firstBadLines.size() < kBadLinesNamed && (l < late.size() || p < m_bad.size())) {
            NamedBad& next = l < late.size() && (p >= m_bad.size() || late[l].bad.line < m_bad[p].bad.line)
                                 ? late[l++]
                                 : m_bad[p++];
            // A four-digit number among five-digit ones has most likely lost its leading zero.
            if (next.fourDigits && !file.draws.empty())
                next.bad.reason += kLostZeroHint;
            file.firstBadLines.push_back(std::move(next.bad));
        }
        return file;
    }

private:
    struct NamedBad
    {
        BadLine bad;
        bool fourDigits = false;
    };
    struct TwoSides
    {
        std::uint32_t code;
        std::uint32_t before;
        std::uint32_t after;
        std::uint32_t line;
        bool record;
    };

    // Every day before today has been drawn whole; only today's and later periods are looked up.
    bool drawn(std::uint32_t code) const
    {
        return code < m_today || IsDrawnBy(ImportedDraw{code, 0}.period(), m_now);
    }

    LocalTime m_now;
    std::uint32_t m_today; // yyMMdd000 of today
    std::vector<LineDraw> m_read;
    std::vector<NamedBad> m_bad; // the first kBadLinesNamed found line by line
    std::size_t m_badCount = 0;
    std::vector<TwoSides> m_twoSides;
    std::vector<std::string> m_twoSidesText; // the first kBadLinesNamed of them, as shown
    std::size_t m_numberAfter = 0; // lines with one number, after their period
    std::size_t m_numberBefore = 0;
    std::vector<std::string> m_afterText; // the first kBadLinesNamed of each, as shown
    std::vector<std::string> m_beforeText;
    bool m_anyPeriod = false;
    bool m_records = false; // a JSON file's records, not lines
};

// The records of a JSON reply: every object with an "expect" (the period) or an "opencode" /
// "openCode" (the number, "3,8,1,9,5"), wherever it stands. Read as a stream of events, so that
// neither a large file nor deep nesting grows more than the records themselves.
class JsonRecords : public nlohmann::json_sax<nlohmann::json>
{
public:
    JsonRecords(DrawCollector& collector, const ImportProgress& progress, std::size_t total)
        : m_collector(collector), m_progress(progress), m_total(total)
    {
    }

    std::optional<std::string> failure;

    bool null() override { return value({}); }
    bool boolean(bool) override { return value({}); }
    bool number_integer(number_integer_t v) override { return value(std::to_string(v)); }
    bool number_unsigned(number_unsigned_t v) override { return value(std::to_string(v)); }
    bool number_float(number_float_t, const string_t&) override { return value({}); }
    bool string(string_t& v) override { return value(v); }
    bool binary(binary_t&) override { return value({}); }
    bool start_object(std::size_t) override
    {
        m_field = Field::None;
        m_objects.push_back({});
        return true;
    }
    bool key(string_t& key) override
    {
        m_field = key == "expect"                          ? Field::Period
                  : key == "opencode" || key == "openCode" ? Field::Number
                                                           : Field::None;
        return true;
    }
    bool end_object() override
    {
        Record record = std::move(m_objects.back());
        m_objects.pop_back();
        m_field = Field::None;
        if (!record.hasPeriod && !record.hasNumber)
            return true;
        ++m_records;
        const std::string text = record.period + " " + record.number;
        LineScan scan = ScanLine(text);
        if (!record.hasPeriod) {
            scan.read.problem = "缺少期号";
            scan.hasPeriodShape = true;
        }
        m_collector.add(m_records, text, std::move(scan), true);
        if (m_records % kLinesPerProgress == 0 && m_progress)
            return m_progress(std::min(m_total, m_records * 80), m_total) || cancel();
        return true;
    }
    bool start_array(std::size_t) override
    {
        m_field = Field::None;
        return true;
    }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override
    {
        failure = "JSON 文本在第 " + std::to_string(position) + " 个字节处无法解析";
        return false;
    }

private:
    enum class Field
    {
        None,
        Period,
        Number
    };
    struct Record
    {
        std::string period;
        std::string number;
        bool hasPeriod = false;
        bool hasNumber = false;
    };

    bool cancel()
    {
        failure = "已取消";
        return false;
    }

    bool value(const std::string& text)
    {
        if (!m_objects.empty() && m_field != Field::None) {
            Record& record = m_objects.back();
            // Longer texts are neither periods nor numbers; they are cut, not kept whole.
            const std::string kept = text.substr(0, 64);
            if (m_field == Field::Period) {
                record.period = kept;
                record.hasPeriod = true;
            } else {
                record.number = kept;
                record.hasNumber = true;
            }
        }
        m_field = Field::None;
        return true;
    }

    DrawCollector& m_collector;
    const ImportProgress& m_progress;
    std::size_t m_total;
    std::vector<Record> m_objects;
    Field m_field = Field::None;
    std::size_t m_records = 0;
};

// Reads a JSON file's records into the collector; the reason when it does not parse or is stopped.
std::optional<std::string> ReadJsonRecords(std::string_view bytes, DrawCollector& collector,
                                           const ImportProgress& progress)
{
    JsonRecords records(collector, progress, bytes.size());
    const bool ok = nlohmann::json::sax_parse(bytes.begin(), bytes.end(), &records);
    if (!ok)
        return records.failure ? *records.failure : std::string("JSON 文本无法解析");
    return std::nullopt;
}

} // namespace

std::string ImportedDraw::period() const
{
    return Padded(code, 9);
}

std::string ImportedDraw::longPeriod() const
{
    return LongPeriodText(period());
}

std::string ImportedDraw::numberText() const
{
    return Padded(number, 5);
}

std::string ImportedDraw::dateText() const
{
    const std::string p = period();
    return "20" + p.substr(0, 2) + "-" + p.substr(2, 2) + "-" + p.substr(4, 2);
}

std::string BadLine::text() const
{
    std::string text = "第 " + std::to_string(line) + (record ? " 条：" : " 行：") + reason;
    if (!content.empty())
        text += "，原文：" + content;
    return text;
}

std::string HistoryFile::badLinesText() const
{
    std::string text;
    for (const auto& bad : firstBadLines)
        text += bad.text() + "\n";
    if (badLineCount > firstBadLines.size())
        text += "另有 " + std::to_string(badLineCount - firstBadLines.size()) +
                (firstBadLines.front().record ? " 条有误。\n" : " 行有误。\n");
    return text;
}

std::string ImportAbortedText(std::string_view file, std::string_view reason)
{
    return "导入 " + std::string(file) + " 未完成，历史奖号保持原样：" + std::string(reason);
}

std::string ImportUnreadableText(std::string_view file, std::string_view reason)
{
    return "无法导入 " + std::string(file) + "：" + std::string(reason) + "。";
}

std::string LongPeriodText(std::string_view period)
{
    if (period.size() != 9 || !AllDigits(period))
        return std::string(period);
    return "20" + std::string(period.substr(0, 6)) + "-" + std::string(period.substr(6));
}

namespace {

// The draws of the file's bytes; `owner`, when given, holds them and is emptied once the lines are
// read, before the draws are put in order.
Result<HistoryFile> ReadHistoryBytes(std::string_view bytes, LocalTime now, const ImportProgress& progress,
                                     std::string* owner)
{
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    constexpr std::string_view kNeitherText = "文件既不是 UTF-8 也不是 GB18030 文本";
    const std::size_t firstMark = bytes.find_first_not_of(" \t\r\n");
    const bool json = firstMark != std::string_view::npos && (bytes[firstMark] == '{' || bytes[firstMark] == '[');
    // GB18030 lines are decoded one at a time; the parser of a JSON file needs its text whole.
    std::optional<Gb18030Decoder> decoder;
    std::string decoded;
    if (!IsUtf8(bytes)) {
        decoder.emplace();
        if (json) {
            if (!decoder->decode(bytes, decoded))
                return Error{std::string(kNeitherText)};
            bytes = decoded;
            decoder.reset();
        }
    }

    DrawCollector collector(now, bytes.size());
    if (json) {
        if (auto failed = ReadJsonRecords(bytes, collector, progress))
            return Error{*failed};
    } else {
        bool seenContent = false;
        std::size_t lineNumber = 0;
        std::size_t pos = 0;
        while (pos < bytes.size()) {
            std::size_t end = bytes.find('\n', pos);
            if (end == std::string_view::npos)
                end = bytes.size();
            std::string_view line = bytes.substr(pos, end - pos);
            pos = end + 1;
            ++lineNumber;
            if (lineNumber % kLinesPerProgress == 0 && progress &&
                !progress(pos < bytes.size() ? pos : bytes.size(), bytes.size()))
                return Error{"已取消"};
            if (decoder) {
                if (!decoder->decode(line, decoded))
                    return Error{std::string(kNeitherText)};
                line = decoded;
            }
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (line.find_first_not_of(" \t,;\"'=") == std::string_view::npos)
                continue;
            LineScan scan = ScanLine(line);
            // The first line with anything on it is a header when nothing on it looks like a period.
            const bool first = !seenContent;
            seenContent = true;
            if (first && !scan.hasPeriodShape)
                continue;
            collector.add(lineNumber, line, std::move(scan), false);
        }
    }
    if (progress && !progress(bytes.size(), bytes.size()))
        return Error{"已取消"};
    // Nothing refers to the text any more.
    std::string().swap(decoded);
    if (owner != nullptr)
        std::string().swap(*owner);
    return collector.finish();
}

} // namespace

Result<HistoryFile> ReadHistoryFile(std::string_view bytes, LocalTime now, const ImportProgress& progress)
{
    return ReadHistoryBytes(bytes, now, progress, nullptr);
}

Result<HistoryFile> ReadHistoryFile(std::string&& bytes, LocalTime now, const ImportProgress& progress)
{
    return ReadHistoryBytes(bytes, now, progress, &bytes);
}

std::optional<std::string> NothingToImportText(const HistoryFile& file, std::string_view fileName)
{
    if (!file.draws.empty())
        return std::nullopt;
    if (!file.anyPeriod || file.badLineCount == 0)
        return "文件中没有找到开奖号：" + std::string(fileName);
    std::string text =
        "文件 " + std::string(fileName) + " 中没有可以导入的奖号：" + std::to_string(file.badLineCount) +
        (file.firstBadLines.front().record ? " 条" : " 行") + "都有误。\n" + file.badLinesText();
    text.pop_back();
    return text;
}

std::string ImportSummaryText(const HistoryFile& file, const ImportTally& tally, const StoredRange& range,
                              bool checkOnly)
{
    const auto n = [](std::size_t value) { return std::to_string(value); };
    std::string text;
    text += checkOnly ? "检查完毕，未写入任何奖号。\n" : "导入完毕。\n";
    text += "读取 " + n(file.draws.size()) + " 期";
    if (file.duplicateLines > 0)
        text += "（另有重复的 " + n(file.duplicateLines) + " 行，只算一次）";
    text += "；" + std::string(checkOnly ? "可新增 " : "新增 ") + n(tally.added) + " 期，已存在 " +
            n(tally.alreadyThere) + " 期，" + (checkOnly ? "可替换 " : "替换 ") + n(tally.replaced) +
            " 期，冲突保留原样 " + n(tally.conflicts.size()) + " 期，" +
            (checkOnly ? "有误 " : "跳过有误的 ") + n(file.badLineCount) + " 行。\n";
    if (range.count == 0)
        text += "现存奖号：无。\n";
    else
        text += "现存奖号：" + LongPeriodText(range.oldest) + " 至 " + LongPeriodText(range.newest) +
                "，共 " + n(range.count) + " 期。\n";
    if (!tally.conflicts.empty()) {
        text += "冲突（期号，已存的开奖号，文件中的开奖号）：\n";
        const std::size_t named = std::min(tally.conflicts.size(), kBadLinesNamed);
        for (std::size_t i = 0; i < named; ++i) {
            const auto& conflict = tally.conflicts[i];
            text += conflict.period + "，" + conflict.stored + "，" + conflict.inFile + "\n";
        }
        if (tally.conflicts.size() > named)
            text += "另有 " + n(tally.conflicts.size() - named) + " 期冲突。\n";
    }
    if (file.hasBadLines())
        text += "有误的行：\n" + file.badLinesText();
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::string HistoryExportText(std::vector<ExportRow> draws)
{
    std::sort(draws.begin(), draws.end(),
              [](const ExportRow& a, const ExportRow& b) { return a.period < b.period; });
    // The rows handed over one at a time, as the store's cursor does.
    class Rows : public DrawCursor
    {
    public:
        explicit Rows(const std::vector<ExportRow>& rows) : m_rows(rows) {}
        bool next(HistoryDraw& draw) override
        {
            if (m_next == m_rows.size())
                return false;
            draw.period = m_rows[m_next].period;
            draw.number = m_rows[m_next].number;
            ++m_next;
            return true;
        }

    private:
        const std::vector<ExportRow>& m_rows;
        std::size_t m_next = 0;
    } rows(draws);
    std::string text;
    text.reserve(draws.size() * 19 + 16);
    WriteHistoryExport(rows, [&text](std::string_view piece) {
        text += piece;
        return true;
    });
    return text;
}

std::optional<std::size_t> WriteHistoryExport(DrawCursor& byPeriod, const std::function<bool(std::string_view)>& write,
                                              const std::function<bool(std::size_t)>& keepGoing)
{
    constexpr std::size_t kPieceBytes = 64 * 1024;
    constexpr std::size_t kDrawsPerCheck = 4096;
    std::string piece;
    piece.reserve(kPieceBytes + 64);
    piece += kExportHeader;
    piece += '\n';
    std::size_t lines = 0;
    std::size_t read = 0;
    HistoryDraw draw;
    while (byPeriod.next(draw)) {
        if (++read % kDrawsPerCheck == 0 && keepGoing && !keepGoing(read))
            return std::nullopt;
        // A period the site gave without a numeric result has no draw to hand on.
        if (draw.number.size() != 5 || !AllDigits(draw.number))
            continue;
        piece += LongPeriodText(draw.period);
        piece += ',';
        piece += draw.number;
        piece += '\n';
        ++lines;
        if (piece.size() >= kPieceBytes) {
            if (!write(piece))
                return std::nullopt;
            piece.clear();
        }
    }
    if (keepGoing && !keepGoing(read))
        return std::nullopt;
    if (!write(piece))
        return std::nullopt;
    return lines;
}

} // namespace qinglan
