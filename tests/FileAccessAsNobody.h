#pragma once

#include <QString>

#include <filesystem>
#include <system_error>

#include <sys/fsuid.h>
#include <unistd.h>

// File permissions bind no one run as root, as CI runs. While this lives, the files of the tree
// belong to the user nobody and this thread's file access is checked as nobody's (the file-system
// user of a thread alone; the rest of the process stays root), so a folder made read-only refuses
// writes as it would for any user.
class FileAccessAsNobody
{
public:
    static constexpr uid_t kNobody = 65534;

    explicit FileAccessAsNobody(const QString& tree)
    {
        const std::filesystem::path root(tree.toStdString());
        std::error_code error;
        bool owned = ::lchown(root.c_str(), kNobody, kNobody) == 0;
        for (auto it = std::filesystem::recursive_directory_iterator(root, error);
             owned && !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            owned = ::lchown(it->path().c_str(), kNobody, kNobody) == 0;
        if (!owned || error)
            return;
        ::setfsgid(kNobody);
        ::setfsuid(kNobody);
        // Asked with an id no user has, the call changes nothing and gives the present one.
        m_acting = ::setfsuid(uid_t(-1)) == kNobody && ::setfsgid(gid_t(-1)) == kNobody;
    }
    ~FileAccessAsNobody()
    {
        ::setfsuid(0);
        ::setfsgid(0);
    }
    bool acting() const { return m_acting; }

private:
    bool m_acting = false;
};
