#include "BoundedJson.h"

#include "TextUtil.h"

#include <algorithm>

namespace qinglan {

namespace {

constexpr std::size_t kMostShownErrorChars = 200;
constexpr std::size_t kMostQuotedChars = 64;

std::string Quoted(std::string_view text)
{
    return "\"" + ElideForDisplay(text, kMostQuotedChars) + "\"";
}

// "syntax error while parsing object - unexpected '}'; expected string literal": a token where
// none may stand, named as the file has it ('}') or by its kind.
std::string UnexpectedToken(std::string_view what)
{
    constexpr std::string_view kUnexpected = "- unexpected ";
    const auto at = what.find(kUnexpected);
    if (at == std::string_view::npos)
        return "语法错误";
    const std::string_view token = what.substr(at + kUnexpected.size());
    if (token.starts_with('\'') && token.find('\'', 1) != std::string_view::npos)
        return "此处不应有 " + std::string(token.substr(0, token.find('\'', 1) + 1));
    if (token.starts_with("string"))
        return "此处不应有文本";
    if (token.starts_with("number"))
        return "此处不应有数字";
    return "语法错误";
}

} // namespace

std::string JsonSyntaxProblem(std::string_view what, std::string_view text, std::size_t position)
{
    if (what.find("unexpected end of input") != std::string_view::npos)
        return "文件在此处提前结束";
    if (what.find("missing closing quote") != std::string_view::npos)
        return "文本缺少结尾的引号";
    constexpr std::string_view kLastRead = "last read: '";
    const auto at = what.find(kLastRead);
    if (at == std::string_view::npos)
        return UnexpectedToken(what);
    std::string_view read = what.substr(at + kLastRead.size());
    if (read.ends_with('\''))
        read.remove_suffix(1);
    // What the library last read may start at an earlier token ('"recent": k'): quoted is the
    // file's own line from where the token it stopped at begins.
    const std::size_t end = std::min(position, text.size());
    const auto blank = read.find_last_of(" \t\r\n");
    const std::size_t token = blank == std::string_view::npos ? read.size() : read.size() - blank - 1;
    if (end > 0 && token > 0 && token <= end) {
        read = text.substr(end - token);
        read = read.substr(0, read.find_first_of("\r\n"));
    }
    return "读到 '" + ElideForDisplay(read, kMostQuotedChars) + "' 时无法继续";
}

Result<OrderedJson> BoundedJsonBuilder::parse()
{
    try {
        if (OrderedJson::sax_parse(m_text.begin(), m_text.end(), this))
            return std::move(m_document);
    } catch (const nlohmann::json::exception& error) {
        // The events report every fault of the text; this is the library's last word.
        return Error{structureError(JsonSyntaxProblem(error.what()))};
    }
    if (m_error)
        return Error{*m_error};
    return Error{structureError("文本不是 JSON 文档")};
}

bool BoundedJsonBuilder::key(string_t& key)
{
    const auto& members = m_open.back()->get_ref<const OrderedJson::object_t&>();
    if (members.size() >= m_limits.mostMembers)
        return fail("一个对象多于 " + std::to_string(m_limits.mostMembers) + " 个键");
    for (const auto& member : members) {
        if (member.first == key)
            return fail("键 " + Quoted(key) + " 出现了两次");
    }
    if (m_open.size() == 1)
        topKeyRead(key);
    m_key = std::move(key);
    return true;
}

bool BoundedJsonBuilder::parse_error(std::size_t position, const std::string& lastRead,
                                     const nlohmann::detail::exception& error)
{
    if (m_error)
        return false;
    // A number past any type (1e999) is a fault of the value, said at its place.
    if (error.id == 406) {
        m_error = numberTooLarge(place(), ElideForDisplay(lastRead, kMostQuotedChars));
        return false;
    }
    // The library's text reads "[json.exception.parse_error.101] parse error at line 1, column 5:
    // syntax error …"; the place is counted here, and the problem said in words.
    int line = 1, column = 1;
    for (std::size_t i = 0; i + 1 < position && i < m_text.size(); ++i) {
        if (m_text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    m_error = syntaxError(line, column,
                          ElideForDisplay(JsonSyntaxProblem(error.what(), m_text, position), kMostShownErrorChars));
    return false;
}

std::string BoundedJsonBuilder::syntaxError(int line, int column, const std::string& problem) const
{
    return "JSON 格式有误（第 " + std::to_string(line) + " 行第 " + std::to_string(column) + " 列）：" + problem;
}

std::string BoundedJsonBuilder::numberTooLarge(const std::string& where, const std::string& number) const
{
    return structureError((where.empty() ? std::string() : Quoted(where) + " 中的") + "数 " + number +
                          " 太大，无法读取");
}

std::string BoundedJsonBuilder::place() const
{
    if (m_open.empty())
        return std::string();
    const std::string& parent = m_openPlaces.back();
    if (m_open.back()->is_array())
        return parent + "[" + std::to_string(m_open.back()->size()) + "]";
    return parent.empty() ? m_key : parent + "." + m_key;
}

bool BoundedJsonBuilder::add(OrderedJson value)
{
    if (++m_values > m_limits.mostValues)
        return fail("多于 " + std::to_string(m_limits.mostValues) + " 个值");
    if (auto why = admit(value))
        return refuse(std::move(*why));
    put(std::move(value));
    return true;
}

bool BoundedJsonBuilder::open(OrderedJson container)
{
    if (++m_values > m_limits.mostValues)
        return fail("多于 " + std::to_string(m_limits.mostValues) + " 个值");
    if (auto why = admit(container))
        return refuse(std::move(*why));
    if (static_cast<int>(m_open.size()) >= m_limits.mostDepth)
        return fail("嵌套太深");
    std::string where = place();
    // A parent never grows while a child is open, so the pointer stays good.
    m_open.push_back(put(std::move(container)));
    m_openPlaces.push_back(std::move(where));
    return true;
}

bool BoundedJsonBuilder::close()
{
    m_open.pop_back();
    m_openPlaces.pop_back();
    return true;
}

bool BoundedJsonBuilder::fail(const std::string& what)
{
    return refuse(structureError(what));
}

bool BoundedJsonBuilder::refuse(std::string why)
{
    if (!m_error)
        m_error = std::move(why);
    return false;
}

OrderedJson* BoundedJsonBuilder::put(OrderedJson value)
{
    if (m_open.empty()) {
        m_document = std::move(value);
        return &m_document;
    }
    OrderedJson& parent = *m_open.back();
    if (parent.is_array()) {
        auto& items = parent.get_ref<OrderedJson::array_t&>();
        items.push_back(std::move(value));
        return &items.back();
    }
    // key() has made sure that the key is new in this object.
    auto& members = static_cast<OrderedJson::object_t::Container&>(parent.get_ref<OrderedJson::object_t&>());
    members.emplace_back(std::move(m_key), std::move(value));
    return &members.back().second;
}

} // namespace qinglan
