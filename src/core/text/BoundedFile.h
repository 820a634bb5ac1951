#pragma once

#include "model/Result.h"

#include <cstddef>
#include <string>

namespace qinglan {

// The bytes of a file the user names or the program keeps, read with the limit enforced while
// reading. Only a regular file is read: a FIFO, a device or a socket is refused before a byte is
// read (its reader could wait forever, or read without end), and opening never waits for a
// writer. The error is a Chinese sentence that names the file: missing, a folder, not a regular
// file, not readable, or larger than the limit.
Result<std::string> ReadFileBounded(const std::string& path, std::size_t limitBytes);

// The first bytes of a regular file, at most mostBytes of them, and whether it goes on past them;
// refused as ReadFileBounded refuses, but never for its size.
struct FileStart
{
    std::string bytes;
    bool longer = false;
};
Result<FileStart> ReadFileStart(const std::string& path, std::size_t mostBytes);

// "不是普通文件：<path>": what a FIFO, a device or a socket is refused with.
std::string NotRegularFileText(const std::string& path);

// True when something other than a regular file (a folder, a FIFO, a device, a socket) is at path,
// told without opening it; false when it is a regular file or nothing is there. For files read by
// a library that opens them itself.
bool IsOtherThanRegularFile(const std::string& path);

// A byte count as the user reads it: "16 MB", "64 KB", "100 字节".
std::string ByteSizeText(std::size_t bytes);

} // namespace qinglan
