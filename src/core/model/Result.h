#pragma once

#include <string>
#include <utility>
#include <variant>

namespace qinglan {

// A failure with a description a user can read.
struct Error
{
    std::string message;
};

// A failure of one value a caller gave, with that value's key ("cost", "max-multiple"): the
// tool names its option by it, where a window names the value in the message's own words.
struct FieldError : Error
{
    std::string field;
};

// "<rule>，而不是 <got>": what the value of `field` should be, and what it was.
inline FieldError FieldRefusal(std::string field, const std::string& rule, const std::string& got)
{
    return {{rule + "，而不是 " + got}, std::move(field)};
}

// Either a value or the Error that prevented it. Procedures whose input may be unusable return
// this instead of throwing, so callers see the failure in the signature.
template <class T>
class Result
{
public:
    Result(T value) : m_state(std::move(value)) {}
    Result(Error error) : m_state(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<T>(m_state); }
    T& value() & { return std::get<T>(m_state); }
    T&& value() && { return std::get<T>(std::move(m_state)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const { return std::get<Error>(m_state); }
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

private:
    std::variant<T, Error> m_state;
};

} // namespace qinglan
