#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qinglan::planserver {

// The notice file Readme.rtf: a small real RTF document (font and colour tables, a bold red title,
// paragraphs) whose Chinese text is written with \uN? escapes, so it reads the same whatever code
// page the reader assumes.
std::string MakeReadmeRtf(std::string_view title, const std::vector<std::string>& paragraphs);
std::string DefaultReadmeRtf();

} // namespace qinglan::planserver
