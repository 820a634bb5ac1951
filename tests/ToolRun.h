#pragma once

#include "TestPaths.h"
#include "TestSupport.h"
#include "ToolCommands.h"

#include <QProcess>

#include <sstream>

// qinglan-tool run in-process, with what it printed and its exit code.
struct ToolRun
{
    int exitCode = 0;
    QString out;
    QString err;
};

inline ToolRun RunToolWith(const QStringList& args)
{
    qinglan::tool::Args arguments;
    for (const auto& arg : args)
        arguments.push_back(s(arg));
    std::ostringstream out;
    std::ostringstream err;
    ToolRun run;
    run.exitCode = qinglan::tool::RunTool(arguments, out, err);
    run.out = q(out.str());
    run.err = q(err.str());
    return run;
}

// The built qinglan-tool run as a process of its own, its stdout written to `stdoutFile` (a file,
// or /dev/full to see how it takes a write that fails); `out` stays empty.
inline ToolRun RunToolProgram(const QStringList& args, const QString& stdoutFile)
{
    QProcess tool;
    tool.setStandardOutputFile(stdoutFile);
    tool.start(QStringLiteral(QINGLAN_BUILD_DIR "/qinglan-tool"), args);
    ToolRun run;
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit) {
        tool.kill();
        tool.waitForFinished();
        run.exitCode = -1;
        return run;
    }
    run.exitCode = tool.exitCode();
    run.err = QString::fromUtf8(tool.readAllStandardError());
    return run;
}
