#pragma once

#include "model/Result.h"

#include <cstddef>
#include <string>

namespace qinglan {

// The bytes of a file the user names, read with the limit enforced while reading: a device or a
// pipe that reports no size (/dev/zero, a FIFO) is refused as soon as it passes limitBytes, so
// that no file can make the program read without end. The error is a Chinese sentence that names
// the file: missing, a folder, not readable, or larger than the limit.
Result<std::string> ReadFileBounded(const std::string& path, std::size_t limitBytes);

// A byte count as the user reads it: "16 MB", "64 KB", "100 字节".
std::string ByteSizeText(std::size_t bytes);

} // namespace qinglan
