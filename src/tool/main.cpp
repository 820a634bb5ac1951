#include "ToolCommands.h"

#include <iostream>

int main(int argc, char** argv)
{
    return qinglan::tool::RunTool(qinglan::tool::Args(argv + 1, argv + argc), std::cout, std::cerr);
}
