#include "ReadmeRtf.h"

#include "text/Utf8.h"

#include <cstdint>

namespace qinglan::planserver {
namespace {

std::string RtfText(std::string_view utf8)
{
    std::string out;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const char32_t cp = NextCodePoint(utf8, pos);
        // Backslash and braces are RTF syntax, so they get a leading backslash; all other ASCII,
        // line breaks included, passes through unchanged.
        if (cp == U'\\' || cp == U'{' || cp == U'}') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp <= 0xFFFF) {
            // \u takes a signed 16-bit value; "?" is what a reader without Unicode shows.
            out +=
                "\\u" +
                std::to_string(static_cast<int>(static_cast<std::int16_t>(static_cast<std::uint16_t>(cp)))) +
                "?";
        } else {
            const char32_t v = cp - 0x10000;
            for (const char32_t unit : {0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF)})
                out += "\\u" +
                       std::to_string(
                           static_cast<int>(static_cast<std::int16_t>(static_cast<std::uint16_t>(unit)))) +
                       "?";
        }
    }
    return out;
}

} // namespace

std::string MakeReadmeRtf(std::string_view title, const std::vector<std::string>& paragraphs)
{
    std::string rtf = "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052"
                      "{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\r\n"
                      "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue160;}\r\n"
                      "\\viewkind4\\uc1\\pard\\qc\\cf1\\b\\f0\\fs28 ";
    rtf += RtfText(title);
    // \pard ends the centring, so the paragraphs are left-aligned, in colour 2 at 10 pt.
    rtf += "\\b0\\par\r\n\\pard\\cf2\\fs20 ";
    for (const auto& paragraph : paragraphs)
        rtf += RtfText(paragraph) + "\\par\r\n";
    rtf += "\\cf0\\par\r\n}\r\n";
    return rtf;
}

std::string DefaultReadmeRtf()
{
    return MakeReadmeRtf(
        "青岚排名计划集合版 使用说明",
        {
            "欢迎使用青岚排名计划集合版。",
            "左侧显示所选计划的内容，右侧为计划列表：可按“青岚计划”、“计划排名”、“玩法排名”查看。",
            "选择玩法排名中的计划后，点击“转换为单式号码”即可得到等待开奖一期的单式号码。",
            "本服务为本地演示服务，所有开奖号码与计划均为模拟数据，仅供测试使用。",
        });
}

} // namespace qinglan::planserver
