#pragma once

#include <cstddef>
#include <string>

namespace qinglan::tool {

// The most a command reads of a bet list or a plan text: far beyond any list of the game
// (every five-star number is 600 KB), and a bound for a file that never ends (/dev/zero, a pipe).
inline constexpr std::size_t kMaxListFileBytes = 16 * 1024 * 1024;

// The program's data folder as the desktop program finds it, first match wins: the given option
// value; the environment variable QINGLAN_DATA_DIR; a folder Data beside this executable; the
// user's data folder (~/.local/share/qinglan; XDG_DATA_HOME honoured), or the one earlier versions
// used below it (~/.local/share/qinglan/qinglan) while that still holds Config.db and the other
// holds none.
std::string ResolveToolDataDir(const std::string& optionValue);
// data.db as the program finds it: the data folder, then Data beside the tool, then the installed
// share folder (<prefix>/share/qinglan).
std::string FindToolFiveStarDb(const std::string& dataDir);

} // namespace qinglan::tool
