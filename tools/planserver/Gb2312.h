#pragma once

#include <string>
#include <string_view>

namespace qinglan::planserver {

// The line servers and the presence channel speak gb2312, as the old Windows clients did. GB18030
// is its superset: every character of our texts encodes to the same bytes.
std::string EncodeGb2312(std::string_view utf8);
std::string DecodeGb2312(std::string_view bytes);

} // namespace qinglan::planserver
