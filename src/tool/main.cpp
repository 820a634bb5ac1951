#include "CheckedOutput.h"
#include "ToolCommands.h"

#include <iostream>
#include <ostream>

#include <unistd.h>

int main(int argc, char** argv)
{
    // stdout through a buffer of the tool's own, so that a write that fails is reported.
    qinglan::tool::FdOutputBuffer buffer(STDOUT_FILENO);
    std::ostream out(&buffer);
    return qinglan::tool::RunTool(qinglan::tool::Args(argv + 1, argv + argc), out, std::cerr);
}
