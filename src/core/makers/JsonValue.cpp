/*
 * Reads and writes the JSON held by Value. Parse runs a recursive-descent Parser whose single
 * cursor m_pos walks the text: each parse method starts on its opening character and leaves the
 * cursor just past what it read. Every error goes through fail, which adds a line and column to
 * the message. Depth is passed down through parseValue, parseArray and parseObject so that
 * kMaxDepth bounds recursion. Write walks a Value with WriteValue and WriteString, putting object
 * members one per line and array items on a single line.
 */
#include "JsonValue.h"

#include "text/Utf8.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qinglan::json {

// The checks test each alternative in turn; anything not matched above can only be the Object
// alternative.
std::string_view Value::typeName() const
{
    if (isNull())
        return "null";
    if (isBool())
        return "a boolean";
    if (isNumber())
        return "a number";
    if (isString())
        return "a string";
    if (isArray())
        return "an array";
    return "an object";
}

namespace {

// Deep enough for any settings file; keeps a hostile file from exhausting the stack.
constexpr int kMaxDepth = 64;

// Holds a view of the text rather than its own copy, so the text must outlive the parser; Parse
// keeps both within one call.
class Parser
{
public:
    explicit Parser(std::string_view text) : m_text(text) {}

    // One value, then only blanks: in "1 2" parsing fails at the 2 with the trailing-text message.
    Result<Value> document()
    {
        auto value = parseValue(0);
        if (!value.ok())
            return value;
        skipBlanks();
        if (m_pos != m_text.size())
            return fail("unexpected text after the end of the document");
        return value;
    }

private:
    // Counts from the start of the text up to the cursor. A newline starts a new line at column 1
    // and every other byte adds one, so a multi-byte UTF-8 character counts as several columns.
    Error fail(const std::string& what) const
    {
        int line = 1, column = 1;
        for (std::size_t i = 0; i < m_pos && i < m_text.size(); ++i) {
            if (m_text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        return Error{"JSON error at line " + std::to_string(line) + ", column " + std::to_string(column) +
                     ": " + what};
    }

    void skipBlanks()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' ||
                                         m_text[m_pos] == '\n' || m_text[m_pos] == '\r'))
            ++m_pos;
    }

    // substr stops at the end of the text, so a word running past the end simply fails to match
    // and the cursor stays put.
    bool consume(std::string_view word)
    {
        if (m_text.substr(m_pos, word.size()) != word)
            return false;
        m_pos += word.size();
        return true;
    }

    // Dispatches on the first non-blank character. Depth grows by one per array or object level,
    // so over-deep nesting fails with a message instead of recursing further.
    Result<Value> parseValue(int depth)
    {
        if (depth > kMaxDepth)
            return fail("nested too deeply");
        skipBlanks();
        if (m_pos >= m_text.size())
            return fail("unexpected end of the document");
        const char c = m_text[m_pos];
        if (c == '{')
            return parseObject(depth);
        if (c == '[')
            return parseArray(depth);
        if (c == '"') {
            auto s = parseString();
            if (!s.ok())
                return s.error();
            return Value(std::move(s).value());
        }
        // Literals match by prefix only; in "trueX" the X is left for the caller, which then fails
        // on it.
        if (consume("true"))
            return Value(true);
        if (consume("false"))
            return Value(false);
        if (consume("null"))
            return Value();
        if (c == '-' || (c >= '0' && c <= '9'))
            return parseNumber();
        return fail("unexpected character");
    }

    // Reads an optional minus, then digits, an optional fraction and an optional signed exponent.
    // Each digit part needs at least one digit, so "-.5" and "1." fail.
    Result<Value> parseNumber()
    {
        const std::size_t start = m_pos;
        if (m_text[m_pos] == '-')
            ++m_pos;
        const auto digits = [&] {
            const std::size_t from = m_pos;
            while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9')
                ++m_pos;
            return m_pos > from;
        };
        if (!digits())
            return fail("malformed number");
        if (m_pos < m_text.size() && m_text[m_pos] == '.') {
            ++m_pos;
            if (!digits())
                return fail("malformed number");
        }
        if (m_pos < m_text.size() && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
            ++m_pos;
            if (m_pos < m_text.size() && (m_text[m_pos] == '+' || m_text[m_pos] == '-'))
                ++m_pos;
            if (!digits())
                return fail("malformed number");
        }
        // The span is copied because strtod needs a terminated string. An overflowing value such
        // as 1e400 becomes infinity and is rejected.
        const std::string number(m_text.substr(start, m_pos - start));
        const double value = std::strtod(number.c_str(), nullptr);
        if (!std::isfinite(value))
            return fail("number out of range");
        return Value(value);
    }

    // Reads exactly four hex digits of either case and moves past them; "00e9" gives 233.
    Result<int> hex4()
    {
        if (m_pos + 4 > m_text.size())
            return fail("malformed \\u escape");
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_text[m_pos++];
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                return fail("malformed \\u escape");
            value = value * 16 + digit;
        }
        return value;
    }

    // Called with the cursor on the opening quote. Bytes from 0x80 up are copied unchanged, so
    // UTF-8 passes through as it is, while raw bytes below 0x20 must arrive escaped.
    Result<std::string> parseString()
    {
        ++m_pos; // opening quote
        std::string out;
        while (true) {
            if (m_pos >= m_text.size())
                return fail("unterminated string");
            const char c = m_text[m_pos++];
            if (c == '"')
                return out;
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_pos >= m_text.size())
                return fail("unterminated string");
            const char e = m_text[m_pos++];
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                auto high = hex4();
                if (!high.ok())
                    return high.error();
                char32_t cp = static_cast<char32_t>(*high);
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (!consume("\\u"))
                        return fail("unpaired surrogate");
                    auto low = hex4();
                    if (!low.ok())
                        return low.error();
                    if (*low < 0xDC00 || *low > 0xDFFF)
                        return fail("unpaired surrogate");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char32_t>(*low) - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    // A low surrogate with no high one before it is rejected as well.
                    return fail("unpaired surrogate");
                }
                AppendUtf8(out, cp);
                break;
            }
            default:
                return fail("unknown escape");
            }
        }
    }

    // Called on '['. After each comma parseValue runs again, so a trailing comma, as in [1,],
    // fails on the ']' as an unexpected character.
    Result<Value> parseArray(int depth)
    {
        ++m_pos;
        Value::Array items;
        skipBlanks();
        if (consume("]"))
            return Value(std::move(items));
        while (true) {
            auto item = parseValue(depth + 1);
            if (!item.ok())
                return item;
            items.push_back(std::move(item).value());
            skipBlanks();
            if (consume("]"))
                return Value(std::move(items));
            if (!consume(","))
                return fail("expected ',' or ']'");
        }
    }

    // Called on '{'. Members keep their written order; a trailing comma fails because a quoted key
    // must follow every comma.
    Result<Value> parseObject(int depth)
    {
        ++m_pos;
        Value::Object members;
        skipBlanks();
        if (consume("}"))
            return Value(std::move(members));
        while (true) {
            skipBlanks();
            if (m_pos >= m_text.size() || m_text[m_pos] != '"')
                return fail("expected a key in quotes");
            auto key = parseString();
            if (!key.ok())
                return key.error();
            // Duplicates are found by a linear scan of the members read so far, so each key costs
            // time in proportion to the members before it.
            for (const auto& member : members) {
                if (member.first == *key)
                    return fail("key \"" + *key + "\" appears twice");
            }
            skipBlanks();
            if (!consume(":"))
                return fail("expected ':'");
            auto value = parseValue(depth + 1);
            if (!value.ok())
                return value;
            members.emplace_back(std::move(key).value(), std::move(value).value());
            skipBlanks();
            if (consume("}"))
                return Value(std::move(members));
            if (!consume(","))
                return fail("expected ',' or '}'");
        }
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

void WriteString(std::string& out, const std::string& text)
{
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x",
                              static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += escape;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void WriteValue(std::string& out, const Value& value, int indent)
{
    // Only object members use this padding; each nested object adds two blanks, and its closing
    // brace lines up with the indent passed in.
    const std::string pad(static_cast<std::size_t>(indent + 2), ' ');
    if (value.isNull()) {
        out += "null";
    } else if (value.isBool()) {
        out += value.asBool() ? "true" : "false";
    } else if (value.isNumber()) {
        const double n = value.asNumber();
        // A whole number below 1e15 in size prints without a fraction, so 3.0 gives 3. Other
        // numbers use %.17g, which keeps enough digits for a double to read back as the same
        // value: 0.1 prints as 0.10000000000000001.
        if (n == std::floor(n) && std::fabs(n) < 1e15) {
            out += std::to_string(static_cast<long long>(n));
        } else {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%.17g", n);
            out += buffer;
        }
    } else if (value.isString()) {
        WriteString(out, value.asString());
    } else if (value.isArray()) {
        // Arrays of plain values stay on one line; they are short lists of choices.
        out += '[';
        bool first = true;
        for (const auto& item : value.asArray()) {
            if (!first)
                out += ", ";
            first = false;
            WriteValue(out, item, indent);
        }
        out += ']';
    } else {
        out += "{\n";
        bool first = true;
        for (const auto& [key, member] : value.asObject()) {
            if (!first)
                out += ",\n";
            first = false;
            out += pad;
            WriteString(out, key);
            out += ": ";
            WriteValue(out, member, indent + 2);
        }
        out += '\n';
        out += std::string(static_cast<std::size_t>(indent), ' ');
        out += '}';
    }
}

} // namespace

Result<Value> Parse(std::string_view text)
{
    return Parser(text).document();
}

std::string Write(const Value& value)
{
    std::string out;
    WriteValue(out, value, 0);
    out += '\n';
    return out;
}

} // namespace qinglan::json
