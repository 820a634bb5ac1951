/*
 * Runs build-fivestar-db: it takes exactly one path, builds the five-star database there, and
 * turns any exception into a failure exit with the message on err.
 */
#include "FiveStarDb.h"
#include "ToolCommands.h"

#include <ostream>

namespace qinglan::tool {

int RunBuildFiveStarDb(const Args& args, std::ostream& out, std::ostream& err)
{
    if (args.size() != 1)
        return BadUsage(err, "build-fivestar-db 只要一个参数：PATH（数据库文件）");
    try {
        BuildFiveStarDb(args[0]);
    } catch (const std::exception& e) {
        err << "qinglan-tool: " << e.what() << '\n';
        return kExitFailed;
    }
    out << "wrote " << args[0] << '\n';
    return kExitOk;
}

} // namespace qinglan::tool
