#pragma once

#include <string>

namespace qinglan {

// What a write that failed says, in the player's words: "写入失败：磁盘已满" for a full disk
// (ENOSPC), otherwise "写入失败：" and the reason the errno stands for. 0 is a write that did not
// go through for no reason the system gave.
std::string WriteFailureText(int errorNumber);

} // namespace qinglan
