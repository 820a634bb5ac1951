#pragma once

#include "text/WriteFailure.h"

#include <QString>

#include <cerrno>

namespace qinglan::app {

// The steps of writing a file (open, write, commit), keeping the errno of the first one that
// failed, so that the user reads the reason in words ("写入失败：磁盘已满") where QSaveFile's own
// text after a failed commit is no reason at all. The file is opened Unbuffered, so that errno is
// read where the write failed and not at a later flush.
class SaveSteps
{
public:
    SaveSteps() { errno = 0; }

    bool operator()(bool done)
    {
        if (!done && !m_failed) {
            m_failed = true;
            m_error = errno;
        }
        return done;
    }

    QString failure() const { return QString::fromStdString(WriteFailureText(m_error)); }

private:
    bool m_failed = false;
    int m_error = 0;
};

} // namespace qinglan::app
