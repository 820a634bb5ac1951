#pragma once

#include <map>
#include <string>
#include <string_view>

namespace qinglan::planserver {

// Fields of an application/x-www-form-urlencoded text (a POST body or a query string): pieces
// split at "&", names and values split at the first "=", "+" read as a blank and %XX as a byte.
// A name given twice keeps its first value. Malformed escapes stand as written.
using FormFields = std::map<std::string, std::string, std::less<>>;
FormFields ParseForm(std::string_view text);
std::string FormDecode(std::string_view text);

// The value of a field, or the empty text.
std::string FieldOf(const FormFields& fields, std::string_view name);

} // namespace qinglan::planserver
