#pragma once

#include "TestSupport.h"
#include "ToolCommands.h"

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
