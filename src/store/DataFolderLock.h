#pragma once

#include <string>

namespace qinglan {

// The file in the data folder that the running program holds locked for as long as it runs; a
// second program refuses to start on the folder, and qinglan-tool only reads while it is held.
inline constexpr const char* kDataFolderLockName = "qinglan.lock";

// True while a running Qinglan holds the data folder `dir`. The program's lock is an flock() on
// the lock file, which belongs to the program's open file and so cannot be dropped by another
// descriptor of the same file being closed (as a POSIX record lock can). A lock file left behind
// by a program that has ended is not held.
bool ProgramHoldsDataFolder(const std::string& dir);

} // namespace qinglan
