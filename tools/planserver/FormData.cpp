/*
 * Decodes application/x-www-form-urlencoded text into a sorted map of names to values. ParseForm
 * splits the text at each "&" and decodes every name and value with FormDecode. FieldOf then reads
 * one field back, giving empty text for an absent one.
 */
#include "FormData.h"

#include "text/TextUtil.h"

namespace qinglan::planserver {
std::string FormDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
                   HexDigitValue(text[i + 2]) >= 0) {
            // Both following characters are hex digits here, so "%4A" gives the byte 4 * 16 + 10 =
            // 74, and the skip of two passes over them.
            out += static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

FormFields ParseForm(std::string_view text)
{
    FormFields fields;
    for (const auto piece : Split(text, "&")) {
        if (piece.empty())
            continue;
        const auto equals = piece.find('=');
        const auto name = FormDecode(piece.substr(0, equals));
        const auto value =
            equals == std::string_view::npos ? std::string() : FormDecode(piece.substr(equals + 1));
        // try_emplace leaves an existing name untouched, so the first value wins.
        fields.try_emplace(name, value);
    }
    return fields;
}

std::string FieldOf(const FormFields& fields, std::string_view name)
{
    const auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
}

} // namespace qinglan::planserver
