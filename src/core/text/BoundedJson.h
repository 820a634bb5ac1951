#pragma once

#include "model/Result.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan {

// Objects keep their keys in the order they were written.
using OrderedJson = nlohmann::ordered_json;

// What went wrong at a syntax error, in words, from the library's own text ("syntax error while
// parsing value - invalid literal; last read: '<text>'") and, when given, the file's text and the
// position the parser stopped at. What it quotes of the file is cut.
std::string JsonSyntaxProblem(std::string_view what, std::string_view text = {}, std::size_t position = 0);

// Builds a document from the parser's events, checking as it reads: unlike the library's own
// builder it refuses a key given twice (the second would silently win), nesting past mostDepth,
// objects of more than mostMembers keys and more than mostValues values in all, so that a hostile
// file of millions of values is refused at the first one too many instead of being built first.
// A reader of one kind of file adds its own checks in admit() and says its faults in its words.
class BoundedJsonBuilder : public nlohmann::json_sax<OrderedJson>
{
public:
    struct Limits
    {
        int mostDepth = 64;
        std::size_t mostMembers = 1000;   // keys of one object
        std::size_t mostValues = SIZE_MAX; // values of the whole document, containers included
    };

    BoundedJsonBuilder(std::string_view text, Limits limits) : m_text(text), m_limits(limits) {}
    ~BoundedJsonBuilder() override = default;

    // The document read from the text, or the first fault found.
    Result<OrderedJson> parse();

    bool null() override { return add(OrderedJson()); }
    bool boolean(bool value) override { return add(OrderedJson(value)); }
    bool number_integer(number_integer_t value) override { return add(OrderedJson(value)); }
    bool number_unsigned(number_unsigned_t value) override { return add(OrderedJson(value)); }
    bool number_float(number_float_t value, const string_t&) override { return add(OrderedJson(value)); }
    bool string(string_t& value) override { return add(OrderedJson(std::move(value))); }
    bool binary(binary_t&) override { return fail("二进制数据不是 JSON"); }
    bool start_object(std::size_t) override { return open(OrderedJson::object()); }
    bool key(string_t& key) override;
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(OrderedJson::array()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string& lastRead,
                     const nlohmann::detail::exception& error) override;

protected:
    // A value about to be placed, a container as it opens: a message refuses it.
    virtual std::optional<std::string> admit(const OrderedJson& value)
    {
        (void)value;
        return std::nullopt;
    }
    // A key of the outermost object has been read.
    virtual void topKeyRead(const std::string& key) { (void)key; }
    // How a fault of the text reads: a syntax error at a line and column, a number too large for
    // any type (at the value's place), a limit of the structure passed.
    virtual std::string syntaxError(int line, int column, const std::string& problem) const;
    virtual std::string numberTooLarge(const std::string& place, const std::string& number) const;
    virtual std::string structureError(const std::string& what) const { return "JSON 格式有误：" + what; }

    // Containers open around the value being read (0 for the document itself).
    std::size_t depth() const { return m_open.size(); }
    bool insideObjectAtTop() const { return !m_open.empty() && m_open.front()->is_object(); }
    // The place of the value being read, as "report.periods[3].cost".
    std::string place() const;
    // The container the value being read goes into and its place; nothing for the document itself.
    const OrderedJson* parent() const { return m_open.empty() ? nullptr : m_open.back(); }
    const std::string& parentPlace() const { return m_openPlaces.back(); }

private:
    bool add(OrderedJson value);
    bool open(OrderedJson container);
    bool close();
    bool fail(const std::string& what);
    bool refuse(std::string why);
    OrderedJson* put(OrderedJson value);

    std::string_view m_text;
    Limits m_limits;
    std::size_t m_values = 0;
    OrderedJson m_document;
    std::vector<OrderedJson*> m_open;
    std::vector<std::string> m_openPlaces; // of each open container
    std::string m_key;
    std::optional<std::string> m_error;
};

} // namespace qinglan
