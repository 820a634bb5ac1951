/*
 * Tidies and counts typed bet lists whose entries are separated by blanks, commas or line breaks.
 * TidyTypedBets first turns line-break runs into single blanks, then commas into blanks with
 * repeats collapsed, then trims. The counting helpers rely on exactly one blank between entries.
 */
#include "BetText.h"

#include "text/TextUtil.h"

#include <algorithm>

namespace qinglan {

std::string NormaliseBetText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const char put = c == ',' ? ' ' : c;
        // A comma next to a blank collapses too, so "1,, 2" becomes "1 2".
        if (put == ' ' && !out.empty() && out.back() == ' ')
            continue;
        out += put;
    }
    return out;
}

namespace {

bool IsLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

} // namespace

std::string LinesToBlanks(std::string_view text)
{
    // Text without line breaks is returned as a copy unchanged.
    if (std::none_of(text.begin(), text.end(), IsLineBreak))
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != ' ' && !IsLineBreak(text[i])) {
            out += text[i++];
            continue;
        }
        const std::size_t start = i;
        bool lineBreak = false;
        while (i < text.size() && (text[i] == ' ' || IsLineBreak(text[i])))
            lineBreak = IsLineBreak(text[i++]) || lineBreak;
        if (!lineBreak)
            out.append(text.substr(start, i - start));
        else if (start > 0 && i < text.size())
            out += ' ';
    }
    return out;
}

std::vector<std::string_view> BetItems(std::string_view text)
{
    std::vector<std::string_view> items;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ' || IsLineBreak(text[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && !IsLineBreak(text[i]))
            ++i;
        // The items are views into text, valid only while the caller's text lives.
        items.push_back(text.substr(start, i - start));
    }
    return items;
}

std::string TidyTypedBets(std::string_view text)
{
    return std::string(TrimBlanks(NormaliseBetText(LinesToBlanks(text))));
}

namespace {

// Entries between single blanks, as the text stands: an empty text has none.
int BlankSeparatedEntries(std::string_view text)
{
    // This counts blanks plus one, so "1 2" is 2 and "1  2" is 3.
    return text.empty() ? 0 : static_cast<int>(std::count(text.begin(), text.end(), ' ')) + 1;
}

} // namespace

int BetCount(std::string_view text)
{
    return BlankSeparatedEntries(TrimBlanks(LinesToBlanks(text)));
}

std::string CountBets(std::string_view text)
{
    return "共 " + std::to_string(BetCount(text)) + " 注";
}

std::string CountBetsUntrimmed(std::string_view text)
{
    // No trimming here, so " 1 2" counts 3.
    return "共 " + std::to_string(BlankSeparatedEntries(LinesToBlanks(text))) + " 注";
}

} // namespace qinglan
