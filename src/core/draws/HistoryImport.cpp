#include "HistoryImport.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iconv.h>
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

// GB18030 to UTF-8 through the C library's converter; nothing when the bytes are not GB18030.
std::optional<std::string> FromGb18030(std::string_view bytes)
{
    const iconv_t converter = iconv_open("UTF-8", "GB18030");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out(bytes.size() * 3 / 2 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::size_t written = 0;
    bool ok = true;
    while (inLeft > 0) {
        char* outPtr = out.data() + written;
        std::size_t outLeft = out.size() - written;
        const std::size_t result = iconv(converter, &in, &inLeft, &outPtr, &outLeft);
        written = out.size() - outLeft;
        if (result != static_cast<std::size_t>(-1))
            continue;
        if (errno == E2BIG) {
            out.resize(out.size() + inLeft * 2 + 16);
            continue;
        }
        ok = false; // EILSEQ or EINVAL: not GB18030, or cut off in a character
        break;
    }
    iconv_close(converter);
    if (!ok)
        return std::nullopt;
    out.resize(written);
    return out;
}

bool IsSeparator(char c)
{
    return c == ',' || c == '\t' || c == ' ' || c == ';';
}

// yyyy-MM-dd
bool IsDashedDate(std::string_view token)
{
    return token.size() == 10 && token[4] == '-' && token[7] == '-' && AllDigits(token.substr(0, 4)) &&
           AllDigits(token.substr(5, 2)) && AllDigits(token.substr(8, 2));
}

// A column between the period and the number that is passed over: a time or a date.
bool IsTimeOrDate(std::string_view token)
{
    return token.find(':') != std::string_view::npos || IsDashedDate(token);
}

struct LineRead
{
    std::uint32_t code = 0;
    std::uint32_t number = 0;
    const char* problem = nullptr; // why the line is bad
};

LineRead ReadPeriod(std::string_view year, std::string_view month, std::string_view day, std::string_view serial)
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

// One line already split into its columns.
LineRead ReadLine(const std::array<std::string_view, 16>& tokens, std::size_t count)
{
    LineRead read;
    const std::string_view first = tokens[0];
    std::size_t next = 1;
    if (first.size() == 12 && first[8] == '-' && AllDigits(first.substr(0, 8)) && AllDigits(first.substr(9))) {
        read = ReadPeriod(first.substr(0, 4), first.substr(4, 2), first.substr(6, 2), first.substr(9));
    } else if (first.size() == 11 && AllDigits(first)) {
        read = ReadPeriod(first.substr(0, 4), first.substr(4, 2), first.substr(6, 2), first.substr(8));
    } else if (first.size() == 9 && AllDigits(first)) {
        const std::string year = "20" + std::string(first.substr(0, 2));
        read = ReadPeriod(year, first.substr(2, 2), first.substr(4, 2), first.substr(6));
    } else if (IsDashedDate(first) && count > 1 && tokens[1].size() == 3 && AllDigits(tokens[1])) {
        read = ReadPeriod(first.substr(0, 4), first.substr(5, 2), first.substr(8, 2), tokens[1]);
        next = 2;
    } else {
        read.problem = "期号无法识别";
        return read;
    }
    if (read.problem)
        return read;
    while (next < count && IsTimeOrDate(tokens[next]))
        ++next;
    if (next >= count) {
        read.problem = "缺少开奖号";
        return read;
    }
    const std::string_view token = tokens[next];
    if (token.size() == 5 && AllDigits(token)) {
        read.number = DigitsValue(token);
        return read;
    }
    // 2-3-0-6-4 or 2|3|0|6|4
    if (token.size() == 9 && (token[1] == '-' || token[1] == '|')) {
        const char joint = token[1];
        bool ok = true;
        std::uint32_t number = 0;
        for (std::size_t i = 0; i < 9 && ok; ++i) {
            if (i % 2 == 0) {
                ok = IsDigit(token[i]);
                number = number * 10 + static_cast<std::uint32_t>(token[i] - '0');
            } else {
                ok = token[i] == joint;
            }
        }
        if (ok) {
            read.number = number;
            return read;
        }
    }
    // 2,3,0,6,4 or 2 3 0 6 4: five columns of one digit each
    if (count - next >= 5) {
        std::uint32_t number = 0;
        bool ok = true;
        for (std::size_t i = next; i < next + 5 && ok; ++i) {
            ok = tokens[i].size() == 1 && IsDigit(tokens[i][0]);
            if (ok)
                number = number * 10 + static_cast<std::uint32_t>(tokens[i][0] - '0');
        }
        if (ok) {
            read.number = number;
            return read;
        }
    }
    read.problem = "开奖号不是五位数字";
    return read;
}

struct LineDraw
{
    std::uint32_t code;
    std::uint32_t number;
    std::uint32_t line;
};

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
    return "第 " + std::to_string(line) + " 行：" + reason;
}

std::string HistoryFile::badLinesText() const
{
    std::string text;
    for (const auto& bad : firstBadLines)
        text += bad.text() + "\n";
    if (badLineCount > firstBadLines.size())
        text += "另有 " + std::to_string(badLineCount - firstBadLines.size()) + " 行有误。\n";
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

Result<HistoryFile> ReadHistoryFile(std::string_view bytes, const ImportProgress& progress)
{
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    std::string decoded;
    if (!IsUtf8(bytes)) {
        auto converted = FromGb18030(bytes);
        if (!converted)
            return Error{"文件既不是 UTF-8 也不是 GB18030 文本"};
        decoded = std::move(*converted);
        bytes = decoded;
    }

    HistoryFile file;
    std::vector<LineDraw> read;
    read.reserve(bytes.size() / 16 + 1);
    std::vector<BadLine> bad; // the first kBadLinesNamed of the line pass
    std::size_t badInPass = 0;
    std::array<std::string_view, 16> tokens;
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
        if (lineNumber % kLinesPerProgress == 0 && progress && !progress(pos < bytes.size() ? pos : bytes.size(), bytes.size()))
            return Error{"已取消"};
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        std::size_t count = 0;
        std::size_t i = 0;
        while (i < line.size() && count < tokens.size()) {
            while (i < line.size() && IsSeparator(line[i]))
                ++i;
            const std::size_t start = i;
            while (i < line.size() && !IsSeparator(line[i]))
                ++i;
            if (i > start)
                tokens[count++] = line.substr(start, i - start);
        }
        if (count == 0)
            continue;
        // The first line with anything on it is a header when it does not start with a digit.
        const bool first = !seenContent;
        seenContent = true;
        if (first && !IsDigit(tokens[0][0]))
            continue;

        const LineRead result = ReadLine(tokens, count);
        if (result.problem) {
            if (bad.size() < kBadLinesNamed)
                bad.push_back({lineNumber, result.problem});
            ++badInPass;
            continue;
        }
        read.push_back({result.code, result.number, static_cast<std::uint32_t>(lineNumber)});
    }
    if (progress && !progress(bytes.size(), bytes.size()))
        return Error{"已取消"};

    // In period order, each period once; a period the file gives twice with two numbers is a bad
    // line where it comes the second time.
    std::sort(read.begin(), read.end(), [](const LineDraw& a, const LineDraw& b) {
        return a.code != b.code ? a.code < b.code : a.line < b.line;
    });
    std::vector<LineDraw> clashes;
    file.draws.reserve(read.size());
    for (std::size_t k = 0; k < read.size();) {
        const LineDraw& kept = read[k];
        file.draws.push_back({kept.code, kept.number});
        std::size_t j = k + 1;
        for (; j < read.size() && read[j].code == kept.code; ++j) {
            if (read[j].number == kept.number)
                ++file.duplicateLines;
            else
                clashes.push_back({read[j].code, kept.line, read[j].line});
        }
        k = j;
    }
    std::vector<LineDraw>().swap(read);

    file.badLineCount = badInPass + clashes.size();
    std::sort(clashes.begin(), clashes.end(), [](const LineDraw& a, const LineDraw& b) { return a.line < b.line; });
    std::size_t c = 0;
    std::size_t p = 0;
    while (file.firstBadLines.size() < kBadLinesNamed && (c < clashes.size() || p < bad.size())) {
        if (c < clashes.size() && (p >= bad.size() || clashes[c].line < bad[p].line)) {
            const ImportedDraw draw{clashes[c].code, 0};
            file.firstBadLines.push_back({clashes[c].line, "期号 " + draw.longPeriod() + " 在第 " +
                                                               std::to_string(clashes[c].number) +
                                                               " 行已有另一个开奖号"});
            ++c;
        } else {
            file.firstBadLines.push_back(bad[p++]);
        }
    }
    return file;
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
            " 期，冲突保留原样 " + n(tally.conflicts.size()) + " 期，" + (checkOnly ? "有误 " : "跳过有误的 ") +
            n(file.badLineCount) + " 行。\n";
    if (range.count == 0)
        text += "现存奖号：无。\n";
    else
        text += "现存奖号：" + LongPeriodText(range.oldest) + " 至 " + LongPeriodText(range.newest) + "，共 " +
                n(range.count) + " 期。\n";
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
    std::sort(draws.begin(), draws.end(), [](const ExportRow& a, const ExportRow& b) { return a.period < b.period; });
    std::string text;
    text.reserve(draws.size() * 19 + 16);
    text += kExportHeader;
    text += '\n';
    for (const auto& draw : draws) {
        // A period the site gave without a numeric result has no draw to hand on.
        if (draw.number.size() != 5 || !AllDigits(draw.number))
            continue;
        text += LongPeriodText(draw.period);
        text += ',';
        text += draw.number;
        text += '\n';
    }
    return text;
}

} // namespace qinglan
