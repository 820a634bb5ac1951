/*
 * Turns the errno of a failed write into a message for the player: a fixed prefix and a short
 * reason for common errors, otherwise the system's strerror text.
 */
#include "WriteFailure.h"

#include <cerrno>
#include <cstring>

namespace qinglan {

std::string WriteFailureText(int errorNumber)
{
    const char* reason = nullptr;
    switch (errorNumber) {
    case ENOSPC: reason = "磁盘已满"; break;
    case EDQUOT: reason = "超出磁盘配额"; break;
    case EFBIG: reason = "文件超过允许的大小"; break;
    case EIO: reason = "设备读写出错"; break;
    case EPIPE: reason = "接收输出的程序已关闭"; break;
    // Both permission errors share one reason.
    case EACCES:
    case EPERM: reason = "没有写入权限"; break;
    case EROFS: reason = "文件系统是只读的"; break;
    case ENOENT: reason = "文件夹不存在"; break;
    case EISDIR: reason = "这是一个文件夹"; break;
    case EBADF: reason = "输出没有打开"; break;
    case 0: reason = "没有全部写出"; break;
    default: break;
    }
    return std::string("写入失败：") + (reason ? reason : std::strerror(errorNumber));
}

} // namespace qinglan
