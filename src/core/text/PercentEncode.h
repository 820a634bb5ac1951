#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qinglan {

// Prepares user and plan text for a query value: letters, digits and "-", "_", ".", "~" stay;
// every other character becomes the "%XX" escapes of its UTF-8 bytes (upper-case hex), so "&",
// "=", "+", "#", "%" and blanks in an account or plan name cannot change the query. A character
// outside the Basic Multilingual Plane is one four-byte sequence; overlong or invalid UTF-8 is
// read as U+FFFD.
std::string PercentEncodeUtf8(std::string_view text);

} // namespace qinglan

namespace qinglan {

// An application/x-www-form-urlencoded body: every name and value encoded (letters, digits and
// "-._*" kept, the blank as "+", every other byte as "%XX"), pairs joined by "&". A password with
// "&" or "=" thus arrives as typed.
using FormField = std::pair<std::string, std::string>;
std::string FormUrlEncode(const std::vector<FormField>& fields);

} // namespace qinglan
