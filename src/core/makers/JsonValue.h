#pragma once

#include "model/Result.h"

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace qinglan::json {

// A small JSON value for the makers' settings files: objects keep their keys in written order.
class Value
{
public:
    using Array = std::vector<Value>;
    using Object = std::vector<std::pair<std::string, Value>>;

    Value() = default;
    Value(bool b) : m_data(b) {}
    Value(int n) : m_data(static_cast<double>(n)) {}
    Value(double n) : m_data(n) {}
    Value(std::string s) : m_data(std::move(s)) {}
    Value(const char* s) : m_data(std::string(s)) {}
    Value(Array a) : m_data(std::move(a)) {}
    Value(Object o) : m_data(std::move(o)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(m_data); }
    bool isBool() const { return std::holds_alternative<bool>(m_data); }
    bool isNumber() const { return std::holds_alternative<double>(m_data); }
    bool isString() const { return std::holds_alternative<std::string>(m_data); }
    bool isArray() const { return std::holds_alternative<Array>(m_data); }
    bool isObject() const { return std::holds_alternative<Object>(m_data); }

    bool asBool() const { return std::get<bool>(m_data); }
    double asNumber() const { return std::get<double>(m_data); }
    const std::string& asString() const { return std::get<std::string>(m_data); }
    const Array& asArray() const { return std::get<Array>(m_data); }
    const Object& asObject() const { return std::get<Object>(m_data); }

    // "a string", "an array" … for messages.
    std::string_view typeName() const;

private:
    std::variant<std::monostate, bool, double, std::string, Array, Object> m_data;
};

// Parses one JSON document (UTF-8). Errors name the line and column.
Result<Value> Parse(std::string_view text);

// Writes the value with two-blank indentation; non-ASCII text stays as UTF-8.
std::string Write(const Value& value);

} // namespace qinglan::json
