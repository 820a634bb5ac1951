#pragma once

#include <optional>
#include <string>

namespace qinglan::tool {

// The whole file as bytes; nothing when it cannot be read (missing, a folder, unreadable).
std::optional<std::string> ReadWholeFile(const std::string& path);

// The program's data folder as the desktop program finds it, first match wins: the given option
// value; the environment variable QINGLAN_DATA_DIR; a folder Data beside this executable; the
// user's application data folder (~/.local/share/qinglan/qinglan).
std::string ResolveToolDataDir(const std::string& optionValue);
// data.db as the program finds it: the data folder, then Data beside the tool, then the installed
// share folder (<prefix>/share/qinglan).
std::string FindToolFiveStarDb(const std::string& dataDir);

} // namespace qinglan::tool
