#pragma once

#include <string>
#include <string_view>

namespace qinglan {

// Prepares user and plan text for a query string: every character outside ASCII becomes the
// "%XX" escapes of its UTF-8 bytes (upper-case hex); ASCII characters, the blank, "&", "=", "%"
// and "+" included, are copied unchanged. A character outside the Basic Multilingual Plane is
// one four-byte sequence. Values that may hold "&", "=" or blanks go through form encoding instead.
std::string PercentEncodeUtf8(std::string_view text);

} // namespace qinglan
